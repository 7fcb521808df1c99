#pragma once

#include <gio/gio.h>

#include <string>

#include "base/glib_ptr.h"

namespace veq::testing {

// A dbus-daemon of the test's own, made the process's session bus.
class PrivateBus {
 public:
  PrivateBus() = default;
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  // Starts the daemon and points DBUS_SESSION_BUS_ADDRESS at it; fails the test if it cannot.
  void start();
  // Ends the daemon, as when the desktop session goes away.
  void stop();

  // A connection of its own, as another program on the bus would have.
  glib::GObjectPtr<GDBusConnection> connect() const;

 private:
  glib::GObjectPtr<GSubprocess> daemon_;
  std::string address_;
};

}  // namespace veq::testing
