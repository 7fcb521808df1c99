/*
 * Plays the StatusNotifierWatcher on a private test bus. start connects, exports the one-method
 * interface at /StatusNotifierWatcher and claims the watcher's well-known name. on_method_call
 * records each registered service in arrival order and then runs the optional on_register hook.
 * stop unregisters the object and closes the connection, so items on the bus see the watcher
 * vanish; the destructor calls stop, and the recorded list survives it.
 */
#include "tests/status-notifier/fake_watcher.h"

#include <gtest/gtest.h>

#include "base/glib_ptr.h"

namespace veq::status_notifier::testing {

namespace {

// RegisterStatusNotifierItem is the only method declared, so the handler never looks at the method
// name.
constexpr char INTROSPECTION[] = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  </interface>
</node>)xml";

}  // namespace

void FakeWatcher::start(const PrivateBus& bus) {
  connection_ = bus.connect();
  ASSERT_TRUE(connection_);
  glib::ErrorSlot error;
  const glib::GDBusNodeInfoPtr node(g_dbus_node_info_new_for_xml(INTROSPECTION, error.out()));
  ASSERT_TRUE(node) << error.message();
  static const GDBusInterfaceVTable vtable{&FakeWatcher::on_method_call, nullptr, nullptr, {}};
  // this goes in as the user data that comes back as self, so the watcher must stay where it is
  // while registered; copying is deleted and the destructor unregisters.
  object_id_ =
      g_dbus_connection_register_object(connection_.get(), "/StatusNotifierWatcher",
                                        node->interfaces[0], &vtable, this, nullptr, error.out());
  ASSERT_NE(object_id_, 0u) << error.message();
  // Asking the daemon itself cannot wait on our own main loop.
  const glib::GVariantPtr reply(g_dbus_connection_call_sync(
      connection_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
      "RequestName", g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
  ASSERT_TRUE(reply) << error.message();
  guint32 outcome = 0;
  g_variant_get(reply.get(), "(u)", &outcome);
  // Any outcome other than 1 fails the test as a taken name.
  ASSERT_EQ(outcome, 1u) << "the watcher's name is taken";
}

void FakeWatcher::stop() {
  // A watcher never started, or already stopped, has no connection, so a second stop does nothing.
  if (!connection_) return;
  if (object_id_ != 0) g_dbus_connection_unregister_object(connection_.get(), object_id_);
  object_id_ = 0;
  // Closing the connection makes the daemon drop the watcher's name, which is how an item notices
  // the panel has gone.
  g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
  connection_.reset();
}

FakeWatcher::~FakeWatcher() { stop(); }

void FakeWatcher::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                 const gchar*, GVariant* parameters,
                                 GDBusMethodInvocation* invocation, gpointer self) {
  const gchar* service = nullptr;
  // "&s" only borrows the string from parameters, so it is copied into registered_ before anything
  // else uses it.
  g_variant_get(parameters, "(&s)", &service);
  auto* watcher = static_cast<FakeWatcher*>(self);
  watcher->registered_.emplace_back(service);
  // Answering first means the item's registration call is already complete when the hook, acting
  // as a panel, reacts.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  // The hook gets the stored copy, not the borrowed string.
  if (watcher->on_register) watcher->on_register(watcher->registered_.back());
}

}  // namespace veq::status_notifier::testing
