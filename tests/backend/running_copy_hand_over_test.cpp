// A later copy (its own process) hands over to a running copy made by the backend's own
// application class, on a session bus of the test's own.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell-gtk/activation_token.h"
#include "shell-gtk/glib_ptr.h"
#include "shell-gtk/veq_application.h"
#include "tests/tray/main_loop.h"
#include "tests/tray/private_bus.h"

namespace veq::gtk {
namespace {

using testing::run_until;

// What the running copy's command-line handler saw of one later copy.
struct Received {
  std::vector<std::string> arguments;
  std::string directory;
};

struct RunningCopy {
  GObjectPtr<GApplication> application;
  std::optional<Received> received;
  int answer = 0;
};

int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto& copy = *static_cast<RunningCopy*>(data);
  gint argc = 0;
  GStrvPtr argv(g_application_command_line_get_arguments(command_line, &argc));
  const char* directory = g_application_command_line_get_cwd(command_line);
  copy.received = Received{{argv.get(), argv.get() + argc}, directory ? directory : "(none)"};
  return copy.answer;
}

class RunningCopyHandOverTest : public ::testing::Test {
 protected:
  // One bus for the whole suite: GIO keeps the process's session bus connection once made.
  static void SetUpTestSuite() {
    bus_ = new testing::PrivateBus;
    bus_->start();
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }

  void SetUp() override {
    directory_.reset(g_dir_make_tmp("veq-hand-over-XXXXXX", nullptr));
    ASSERT_TRUE(directory_);
    take_activation_token();  // nothing left over from another test
  }
  void TearDown() override { g_rmdir(directory_.get()); }

  void start_running_copy(RunningCopy& copy, const char* identifier) {
    copy.application.reset(new_application(identifier, G_APPLICATION_HANDLES_COMMAND_LINE));
    g_signal_connect(copy.application.get(), "command-line", G_CALLBACK(on_command_line), &copy);
    ErrorSlot error;
    ASSERT_TRUE(g_application_register(copy.application.get(), nullptr, error.out()))
        << error.message();
    ASSERT_FALSE(g_application_get_is_remote(copy.application.get()));
  }

  // Runs a later copy with these arguments and environment in the test's folder; its exit
  // status once it ended, while this thread's main loop serves the running copy.
  int run_later_copy(const std::vector<std::string>& arguments,
                     const std::vector<std::pair<const char*, const char*>>& environment = {}) {
    GObjectPtr<GSubprocessLauncher> launcher(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
    g_subprocess_launcher_set_cwd(launcher.get(), directory_.get());
    g_subprocess_launcher_unsetenv(launcher.get(), "XDG_ACTIVATION_TOKEN");
    g_subprocess_launcher_unsetenv(launcher.get(), "DESKTOP_STARTUP_ID");
    for (const auto& [name, value] : environment) {
      g_subprocess_launcher_setenv(launcher.get(), name, value, TRUE);
    }
    std::vector<const char*> argv{VEQ_LATER_COPY};
    for (const auto& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    ErrorSlot error;
    GObjectPtr<GSubprocess> process(
        g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
    EXPECT_TRUE(process) << error.message();
    if (!process) return -1;
    bool ended = false;
    g_subprocess_wait_async(
        process.get(), nullptr,
        [](GObject*, GAsyncResult*, gpointer flag) { *static_cast<bool*>(flag) = true; }, &ended);
    EXPECT_TRUE(run_until([&] { return ended; }, std::chrono::seconds(20)));
    if (!ended || !g_subprocess_get_if_exited(process.get())) return -1;
    return g_subprocess_get_exit_status(process.get());
  }

  static testing::PrivateBus* bus_;
  GCharPtr directory_;
};

testing::PrivateBus* RunningCopyHandOverTest::bus_ = nullptr;

TEST_F(RunningCopyHandOverTest, TheRunningCopyGetsTheArgumentsDirectoryAndTokenOfTheLaterCopy) {
  RunningCopy copy;
  start_running_copy(copy, "uz.veq.HandOverTest.Token");
  const int status = run_later_copy({"uz.veq.HandOverTest.Token", "veqmeet://meeting/abc"},
                                    {{"DESKTOP_STARTUP_ID", "launch-7"}});
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(copy.received);
  EXPECT_EQ(copy.received->arguments,
            (std::vector<std::string>{VEQ_LATER_COPY, "uz.veq.HandOverTest.Token",
                                      "veqmeet://meeting/abc"}));
  EXPECT_EQ(copy.received->directory, directory_.get());
  EXPECT_EQ(take_activation_token(), "launch-7");
}

TEST_F(RunningCopyHandOverTest, ATokenThatIsNoUtf8IsDroppedWithoutAWarning) {
  struct Case {
    const char* identifier;
    std::vector<std::pair<const char*, const char*>> tokens;
    std::optional<std::string> received;
  };
  const std::vector<Case> cases = {
      {"uz.veq.HandOverTest.BadStartupId", {{"DESKTOP_STARTUP_ID", "launch-\xff\xfe"}}, {}},
      {"uz.veq.HandOverTest.BadActivationToken",
       {{"XDG_ACTIVATION_TOKEN", "token-\xc3"}, {"DESKTOP_STARTUP_ID", "launch-8"}},
       "launch-8"},
  };
  for (const auto& [identifier, tokens, received] : cases) {
    SCOPED_TRACE(identifier);
    RunningCopy copy;
    start_running_copy(copy, identifier);
    auto environment = tokens;
    // A GLib warning in the later copy ends it with a signal instead of status 0.
    environment.emplace_back("G_DEBUG", "fatal-criticals");
    EXPECT_EQ(run_later_copy({identifier}, environment), 0);
    EXPECT_TRUE(copy.received);
    EXPECT_EQ(take_activation_token(), received);
  }
}

TEST_F(RunningCopyHandOverTest, TheLaterCopyEndsWithTheRunningCopysAnswer) {
  RunningCopy copy;
  copy.answer = 7;
  start_running_copy(copy, "uz.veq.HandOverTest.Answer");
  EXPECT_EQ(run_later_copy({"uz.veq.HandOverTest.Answer"}), 7);
  EXPECT_TRUE(copy.received);
  EXPECT_EQ(take_activation_token(), std::nullopt);
}

TEST_F(RunningCopyHandOverTest, WithNoCopyRunningTheLaterCopyGoesOnAndTakesNothing) {
  EXPECT_EQ(run_later_copy({"uz.veq.HandOverTest.Nobody"}), 99);
  // The name is still free: the application's own registration decides who is first.
  RunningCopy copy;
  start_running_copy(copy, "uz.veq.HandOverTest.Nobody");
}

TEST_F(RunningCopyHandOverTest, WithNoSessionBusTheLaterCopyGoesOn) {
  EXPECT_EQ(run_later_copy({"uz.veq.HandOverTest.NoBus"},
                           {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}}),
            99);
}

}  // namespace
}  // namespace veq::gtk
