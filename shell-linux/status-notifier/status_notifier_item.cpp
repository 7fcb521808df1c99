#include "shell-linux/status-notifier/status_notifier_item.h"

#include <gio/gio.h>
#include <unistd.h>

#include <atomic>
#include <string_view>
#include <utility>

#include "base/glib_ptr.h"
#include "shell-linux/status-notifier/dbus_menu.h"
#include "shell-linux/status-notifier/item_properties.h"

namespace veq::status_notifier {

namespace {

constexpr char WATCHER_NAME[] = "org.kde.StatusNotifierWatcher";
constexpr char WATCHER_PATH[] = "/StatusNotifierWatcher";
constexpr char MENU_OBJECT_PATH[] = "/MenuBar";
constexpr guint32 NAME_DO_NOT_QUEUE = 4;
constexpr guint32 NAME_PRIMARY_OWNER = 1;
// How often, and how many times, to look whether the menu is on the bus before registering.
constexpr guint MENU_WAIT_MS = 10;
constexpr int MENU_WAIT_TRIES = 200;

// The name the item's panel entry hangs on; the counter keeps items of one process apart.
std::string next_bus_name() {
  static std::atomic<unsigned> count{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

// A call to the bus daemon itself: it answers on its own, so waiting here cannot block on our
// own main loop.
shell::Expected<glib::GVariantPtr> call_bus_driver(GDBusConnection* bus, const char* method,
                                                   GVariant* parameters, const char* reply_type) {
  glib::ErrorSlot error;
  glib::GVariantPtr reply(g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
      parameters, G_VARIANT_TYPE(reply_type), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out()));
  if (!reply)
    return shell::Error{std::string(method) + " on the session bus failed: " + error.message()};
  return reply;
}

// The panel's clicks, as the protocol names them.
std::optional<shell::TrayEvent> event_for(std::string_view method) {
  using shell::MouseButton;
  const auto click = [](MouseButton button) {
    return shell::TrayEvent{shell::TrayEvent::Kind::click, button, shell::ButtonState::released};
  };
  if (method == "Activate") return click(MouseButton::left);
  if (method == "SecondaryActivate") return click(MouseButton::middle);
  if (method == "ContextMenu") return click(MouseButton::right);
  return std::nullopt;  // Scroll: the tray has no use for it.
}

}  // namespace

struct StatusNotifierItem::Exports {
  ItemProperties properties;
  EventHandler on_event;
  std::optional<std::string> activation_token;

  glib::GObjectPtr<GDBusConnection> bus;
  std::string bus_name;
  bool owns_name = false;
  guint object_id = 0;
  guint watch_id = 0;
  gulong closed_handler = 0;
  std::string watcher;  // unique name of the watcher we last saw
  guint menu_wait = 0;  // timer while the menu is not yet on the bus
  int menu_wait_tries = 0;
  std::unique_ptr<DbusMenu> menu;

  ~Exports() { withdraw(); }

  // Takes everything off the bus; also when the bus has gone, so that nothing is left
  // holding the dead connection.
  void withdraw() {
    on_event = nullptr;
    if (!bus) return;
    if (closed_handler != 0) g_signal_handler_disconnect(bus.get(), closed_handler);
    if (watch_id != 0) g_bus_unwatch_name(watch_id);
    if (menu_wait != 0) g_source_remove(menu_wait);
    menu.reset();
    if (object_id != 0) g_dbus_connection_unregister_object(bus.get(), object_id);
    if (owns_name) {
      // Nobody waits for the answer: sent without a reply, the release outlives us.
      g_dbus_connection_call(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                             "org.freedesktop.DBus", "ReleaseName",
                             g_variant_new("(s)", bus_name.c_str()), nullptr,
                             G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
    }
    closed_handler = 0;
    watch_id = 0;
    menu_wait = 0;
    object_id = 0;
    owns_name = false;
    bus.reset();
  }

  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar* method, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self) {
    auto* exports = static_cast<Exports*>(self);
    const std::string_view name = method;
    if (name == "ProvideXdgActivationToken") {
      const gchar* token = nullptr;
      g_variant_get(parameters, "(&s)", &token);
      exports->activation_token = token;
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
    const auto event = event_for(name);
    // The handler may destroy the item, so it runs on a copy.
    const EventHandler handler = exports->on_event;
    if (event && handler) handler(*event);
  }

  static GVariant* on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                   const gchar* property, GError** error, gpointer self) {
    auto* exports = static_cast<Exports*>(self);
    const auto& properties = exports->properties;
    const auto found = properties.find(std::string_view(property));
    if (found == properties.end()) {
      g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", property);
      return nullptr;
    }
    return g_variant_ref(found->second.get());
  }

  // A watcher that starts, or starts again, knows nothing of us until we register.
  static void on_watcher_appeared(GDBusConnection*, const gchar*, const gchar* owner,
                                  gpointer self) {
    auto* exports = static_cast<Exports*>(self);
    exports->watcher = owner;
    exports->menu_wait_tries = 0;
    exports->register_with_watcher();
  }

  // Panels read the menu as soon as they hear of the item, but the menu library exports it a
  // moment after creation; so the item waits for it, and registers without it only when the
  // menu fails to come.
  void register_with_watcher() {
    if (menu_wait != 0) return;
    if (!menu->is_exported(bus.get()) && menu_wait_tries++ < MENU_WAIT_TRIES) {
      menu_wait = g_timeout_add(MENU_WAIT_MS, &Exports::on_menu_wait_over, this);
      return;
    }
    // The answer is not awaited: a watcher that will not take the item leaves it without a panel
    // entry, and nothing here could mend that.
    g_dbus_connection_call(bus.get(), watcher.c_str(), WATCHER_PATH, WATCHER_NAME,
                           "RegisterStatusNotifierItem", g_variant_new("(s)", bus_name.c_str()),
                           nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr, nullptr);
  }

  static gboolean on_menu_wait_over(gpointer self) {
    auto* exports = static_cast<Exports*>(self);
    exports->menu_wait = 0;
    exports->register_with_watcher();
    return G_SOURCE_REMOVE;
  }

  static void on_closed(GDBusConnection*, gboolean, GError*, gpointer self) {
    static_cast<Exports*>(self)->withdraw();
  }
};

StatusNotifierItem::StatusNotifierItem(std::unique_ptr<Exports> exports)
    : exports_(std::move(exports)) {}

StatusNotifierItem::~StatusNotifierItem() = default;

shell::Expected<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(
    const shell::TraySpec& spec, const std::optional<std::string>& icon_theme_path,
    EventHandler on_event, MenuHandler on_menu) {
  auto properties = item_properties(spec, MENU_OBJECT_PATH, icon_theme_path);
  if (!properties) return properties.error();
  auto menu = DbusMenu::create(spec.menu, MENU_OBJECT_PATH, std::move(on_menu));
  if (!menu) return menu.error();
  glib::ErrorSlot error;
  const glib::GDBusNodeInfoPtr node(
      g_dbus_node_info_new_for_xml(item_introspection_xml(), error.out()));
  if (!node) return shell::Error{"the tray's D-Bus description is broken: " + error.message()};

  // Filled step by step; a failure part of the way takes back what was done so far.
  auto exports = std::make_unique<Exports>();
  exports->properties = std::move(*properties);
  exports->on_event = std::move(on_event);
  exports->menu = std::move(*menu);
  exports->bus.reset(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
  if (!exports->bus) return shell::Error{"no session bus: " + error.message()};
  GDBusConnection* bus = exports->bus.get();

  auto has_watcher =
      call_bus_driver(bus, "NameHasOwner", g_variant_new("(s)", WATCHER_NAME), "(b)");
  if (!has_watcher) return has_watcher.error();
  gboolean watcher_present = FALSE;
  g_variant_get(has_watcher->get(), "(b)", &watcher_present);
  if (!watcher_present) return shell::Error{"no StatusNotifierWatcher on the session bus"};

  static const GDBusInterfaceVTable vtable{
      &Exports::on_method_call, &Exports::on_get_property, nullptr, {}};
  exports->object_id = g_dbus_connection_register_object(
      bus, ITEM_OBJECT_PATH, g_dbus_node_info_lookup_interface(node.get(), ITEM_INTERFACE), &vtable,
      exports.get(), nullptr, error.out());
  if (exports->object_id == 0) {
    return shell::Error{std::string("cannot export ") + ITEM_OBJECT_PATH + ": " + error.message()};
  }

  exports->bus_name = next_bus_name();
  auto request =
      call_bus_driver(bus, "RequestName",
                      g_variant_new("(su)", exports->bus_name.c_str(), NAME_DO_NOT_QUEUE), "(u)");
  if (!request) return request.error();
  guint32 outcome = 0;
  g_variant_get(request->get(), "(u)", &outcome);
  if (outcome != NAME_PRIMARY_OWNER) {
    return shell::Error{"the session bus refused the name " + exports->bus_name};
  }
  exports->owns_name = true;

  exports->watch_id = g_bus_watch_name_on_connection(
      bus, WATCHER_NAME, G_BUS_NAME_WATCHER_FLAGS_NONE, &Exports::on_watcher_appeared, nullptr,
      exports.get(), nullptr);
  exports->closed_handler =
      g_signal_connect(bus, "closed", G_CALLBACK(&Exports::on_closed), exports.get());
  return std::unique_ptr<StatusNotifierItem>(new StatusNotifierItem(std::move(exports)));
}

std::optional<std::string> StatusNotifierItem::take_activation_token() {
  return std::exchange(exports_->activation_token, std::nullopt);
}

}  // namespace veq::status_notifier
