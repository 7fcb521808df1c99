#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "tests/support/private_bus.h"

namespace veq::status_notifier::testing {

using veq::testing::PrivateBus;

// Stands in for the panel's StatusNotifierWatcher on its own connection, and remembers who
// registered.
class FakeWatcher {
 public:
  FakeWatcher() = default;
  ~FakeWatcher();
  FakeWatcher(const FakeWatcher&) = delete;
  FakeWatcher& operator=(const FakeWatcher&) = delete;

  // Takes the watcher's name on the bus; fails the test if it cannot.
  void start(const PrivateBus& bus);
  // Leaves the bus, as a panel that quits.
  void stop();

  // The service argument of each RegisterStatusNotifierItem, in order.
  const std::vector<std::string>& registered() const { return registered_; }

  // Runs on each registration, as a panel that reacts to it at once.
  std::function<void(const std::string& service)> on_register;

 private:
  static void on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                             const gchar*, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);

  glib::GObjectPtr<GDBusConnection> connection_;
  guint object_id_ = 0;
  std::vector<std::string> registered_;
};

}  // namespace veq::status_notifier::testing
