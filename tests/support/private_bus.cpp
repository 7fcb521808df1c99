/*
 * Runs a private dbus-daemon child process for a test and makes it the session bus by exporting
 * its address. `start` learns the address from the first line the daemon prints on stdout.
 * `connect` opens a separate connection to that address, and `stop`, also run by the destructor,
 * terminates the daemon.
 */
#include "tests/support/private_bus.h"

#include <gtest/gtest.h>

namespace veq::testing {

void PrivateBus::start() {
  glib::ErrorSlot error;
  // `--nofork` keeps the daemon as this child so it can be signalled and waited on, and
  // `--print-address=1` writes its address to the piped stdout.
  daemon_.reset(g_subprocess_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                               G_SUBPROCESS_FLAGS_STDERR_SILENCE),
                                 error.out(), "dbus-daemon", "--config-file=" VEQ_TEST_BUS_CONFIG,
                                 "--nofork", "--print-address=1", nullptr));
  // ASSERT in a void function returns from `start`, leaving `address_` empty and the environment
  // untouched.
  ASSERT_TRUE(daemon_) << "cannot start dbus-daemon: " << error.message();
  const glib::GObjectPtr<GDataInputStream> out(
      g_data_input_stream_new(g_subprocess_get_stdout_pipe(daemon_.get())));
  const glib::GCharPtr line(
      g_data_input_stream_read_line(out.get(), nullptr, nullptr, error.out()));
  ASSERT_TRUE(line) << "dbus-daemon printed no address: " << error.message();
  address_ = line.get();
  // Overwrites any existing value, so later session-bus lookups in this process reach the test
  // daemon.
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), TRUE);
}

void PrivateBus::stop() {
  // Safe to call twice; the destructor relies on this after an explicit stop.
  if (!daemon_) return;
  g_subprocess_send_signal(daemon_.get(), SIGTERM);
  // Waits for the daemon to exit so no child outlives the test.
  g_subprocess_wait(daemon_.get(), nullptr, nullptr);
  daemon_.reset();
}

PrivateBus::~PrivateBus() { stop(); }

glib::GObjectPtr<GDBusConnection> PrivateBus::connect() const {
  glib::ErrorSlot error;
  // A new non-shared connection that authenticates and says Hello to the bus, so it gets a unique
  // name of its own.
  glib::GObjectPtr<GDBusConnection> connection(g_dbus_connection_new_for_address_sync(
      address_.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, error.out()));
  // EXPECT rather than ASSERT: on failure the caller receives a null connection and the test goes
  // on.
  EXPECT_TRUE(connection) << "cannot connect to the test bus: " << error.message();
  return connection;
}

}  // namespace veq::testing
