/*
 * Helpers that let a test wait on the default GLib main context. `run_until` iterates the context
 * until a condition holds or a deadline passes, and `settle` is a fixed-length run of it. `call`
 * starts an asynchronous D-Bus call and uses `run_until` to wait for the reply while the context
 * keeps dispatching, and `property` wraps `call` around Properties.Get.
 */
#include "tests/support/main_loop.h"

namespace veq::testing {

bool run_until(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  bool timed_out = false;
  // The deadline flag lives on this stack frame, which is why the timer is removed before
  // returning whenever it has not fired.
  const guint timer = g_timeout_add(
      static_cast<guint>(timeout.count()),
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        // A fired timer removes itself, so only the not-timed-out path calls `g_source_remove` on
        // it; removing it twice would be an invalid source id.
        return G_SOURCE_REMOVE;
      },
      &timed_out);
  // Some conditions change on GDBus's own thread, which wakes nothing here; look again often.
  const guint tick = g_timeout_add(
      10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!done() && !timed_out) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  if (!timed_out) g_source_remove(timer);
  // Checked once more so a condition met exactly as time ran out still counts.
  return done();
}

void settle(std::chrono::milliseconds time) {
  // The condition never holds, so this always runs for the full `time`.
  run_until([] { return false; }, time);
}

CallResult call(GDBusConnection* connection, const std::string& destination, const char* path,
                const char* interface, const char* method, GVariant* parameters) {
  struct Pending {
    bool done = false;
    CallResult result;
  } pending;
  // The D-Bus timeout is 5000 ms, below the 10 s wait below.
  g_dbus_connection_call(
      connection, destination.c_str(), path, interface, method, parameters, nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        glib::ErrorSlot error;
        // Null when the call failed; the error text is kept alongside.
        pending->result.reply.reset(
            g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
        if (error) pending->result.error = error.message();
        pending->done = true;
      },
      &pending);
  // The call's own timeout ends the wait in the worst case.
  run_until([&pending] { return pending.done; }, 10s);
  return std::move(pending.result);
}

glib::GVariantPtr property(GDBusConnection* connection, const std::string& destination,
                           const char* path, const char* interface, const char* name) {
  // Properties.Get takes (interface, name) and answers with a single variant.
  auto got = call(connection, destination, path, "org.freedesktop.DBus.Properties", "Get",
                  g_variant_new("(ss)", interface, name));
  // The error text is dropped; callers only see null.
  if (!got.reply) return nullptr;
  GVariant* value = nullptr;
  // The "v" format hands over a new reference, which the returned pointer then owns.
  g_variant_get(got.reply.get(), "(v)", &value);
  return glib::GVariantPtr(value);
}

}  // namespace veq::testing
