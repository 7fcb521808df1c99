// The starter in its own processes, on a session bus of the test's own: a later copy hands over
// to a running copy made with the starter's application class; a copy that finds none registers
// and runs its module; the real program answers --help and --version by itself.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/app_module_entry.h"
#include "base/glib_ptr.h"
#include "base/identity.h"
#include "starter/starter_application.h"
#include "tests/support/main_loop.h"
#include "tests/support/private_bus.h"

namespace veq::testing {
namespace {

using ::testing::HasSubstr;
using testing::run_until;
using ::testing::StartsWith;

// What the running copy's command-line handler saw of one later copy.
struct Received {
  // Every argument of the later copy as the handler got it, starting with the program path the
  // later copy was run as.
  std::vector<std::string> arguments;
  // "(none)" when the command line carried no working directory.
  std::string directory;
};

// A primary copy in this test process. on_command_line fills received, and answer becomes the exit
// status of the later copy that handed over.
struct RunningCopy {
  glib::GObjectPtr<GApplication> application;
  std::optional<Received> received;
  int answer = 0;

  // g_object_get hands back a new string that the caller owns, so GCharPtr frees it. An unset
  // token reads as empty.
  std::string activation_token() const {
    gchar* token = nullptr;
    g_object_get(application.get(), VEQ_ACTIVATION_TOKEN_PROPERTY, &token, nullptr);
    const glib::GCharPtr owned(token);
    return owned ? owned.get() : "";
  }
};

// Connected to "command-line". Its return value is what the remote later copy exits with, which is
// 7 in the Answer test.
int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto& copy = *static_cast<RunningCopy*>(data);
  gint argc = 0;
  // The argument vector is newly allocated, and GStrvPtr frees it after it is copied into strings.
  glib::GStrvPtr argv(g_application_command_line_get_arguments(command_line, &argc));
  const char* directory = g_application_command_line_get_cwd(command_line);
  copy.received = Received{{argv.get(), argv.get() + argc}, directory ? directory : "(none)"};
  return copy.answer;
}

// A process's end: its exit status, or minus the signal that ended it, and what it printed.
struct Ended {
  // -1 stays when the process neither exited nor was signalled, and when spawning or reading
  // failed, since run then returns a default Ended.
  int status = -1;
  std::string out, err;
};

class StarterTest : public ::testing::Test {
 protected:
  // One bus for the whole suite: GIO keeps the process's session bus connection once made.
  static void SetUpTestSuite() {
    // The bus is made once for the suite and started before any test's GApplication connects to
    // it.
    bus_ = new testing::PrivateBus;
    bus_->start();
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }

  void SetUp() override {
    // g_dir_make_tmp fills in the XXXXXX part and returns null on failure, which the assertion
    // reports.
    directory_.reset(g_dir_make_tmp("veq-starter-XXXXXX", nullptr));
    ASSERT_TRUE(directory_);
  }
  // g_rmdir, like rmdir, removes the folder only if it is empty.
  void TearDown() override { g_rmdir(directory_.get()); }

  void start_running_copy(RunningCopy& copy, const char* identifier) {
    // HANDLES_COMMAND_LINE makes a later copy's arguments arrive here as the "command-line" signal
    // and not as activation.
    copy.application.reset(
        veq_starter_application_new(identifier, G_APPLICATION_HANDLES_COMMAND_LINE));
    // The handler keeps a pointer to copy, so copy must live as long as the application can emit
    // the signal.
    g_signal_connect(copy.application.get(), "command-line", G_CALLBACK(on_command_line), &copy);
    glib::ErrorSlot error;
    // Registering on the private bus claims the identifier. Not being remote then means this copy
    // is the primary one.
    ASSERT_TRUE(g_application_register(copy.application.get(), nullptr, error.out()))
        << error.message();
    ASSERT_FALSE(g_application_get_is_remote(copy.application.get()));
  }

  // Runs argv with these changes to the environment in the test's folder, while this thread's
  // main loop serves the running copy.
  Ended run(const std::vector<std::string>& argv,
            const std::vector<std::pair<const char*, const char*>>& environment = {}) {
    // Both outputs are piped so that communicate can collect them as text.
    glib::GObjectPtr<GSubprocessLauncher> launcher(
        g_subprocess_launcher_new(static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                                                G_SUBPROCESS_FLAGS_STDERR_PIPE)));
    g_subprocess_launcher_set_cwd(launcher.get(), directory_.get());
    // These are removed from the inherited environment so that tokens come only from a case's own
    // variables and the children run without a display.
    for (const char* name :
         {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID", "DISPLAY", "WAYLAND_DISPLAY"}) {
      g_subprocess_launcher_unsetenv(launcher.get(), name);
    }
    // Applied after the removals, so a case can set a removed name such as DESKTOP_STARTUP_ID
    // again, overwriting any value.
    for (const auto& [name, value] : environment) {
      g_subprocess_launcher_setenv(launcher.get(), name, value, TRUE);
    }
    std::vector<const char*> args;
    for (const auto& argument : argv) args.push_back(argument.c_str());
    // g_subprocess_launcher_spawnv needs a null-terminated argument array.
    args.push_back(nullptr);
    glib::ErrorSlot error;
    glib::GObjectPtr<GSubprocess> process(
        g_subprocess_launcher_spawnv(launcher.get(), args.data(), error.out()));
    EXPECT_TRUE(process) << error.message();
    // A spawn failure yields the default Ended with status -1.
    if (!process) return {};
    struct Output {
      bool done = false;
      glib::GCharPtr out, err;
    } output;
    // The read is asynchronous so that run_until keeps this thread's main loop running. The
    // running copy answers the later copy's D-Bus call on this loop, and the later copy waits for
    // that answer before it ends.
    g_subprocess_communicate_utf8_async(
        process.get(), nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
          auto* output = static_cast<Output*>(data);
          gchar* out = nullptr;
          gchar* err = nullptr;
          // Errors are ignored here. Null outputs become empty strings when Ended is built.
          g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, &err, nullptr);
          output->out.reset(out);
          output->err.reset(err);
          output->done = true;
        },
        &output);
    // Waits at most 20 seconds. A timeout fails the test and returns the default Ended.
    EXPECT_TRUE(run_until([&] { return output.done; }, std::chrono::seconds(20)));
    if (!output.done) return {};
    // Closed pipes do not mean the process has ended, so this waits for it before reading its
    // status.
    g_subprocess_wait(process.get(), nullptr, nullptr);
    Ended ended{-1, output.out ? output.out.get() : "", output.err ? output.err.get() : ""};
    if (g_subprocess_get_if_exited(process.get())) {
      ended.status = g_subprocess_get_exit_status(process.get());
    } else if (g_subprocess_get_if_signaled(process.get())) {
      // A signal is stored negated, so an abort gives -SIGABRT, as the NoModule test expects.
      ended.status = -g_subprocess_get_term_sig(process.get());
    }
    return ended;
  }

  static testing::PrivateBus* bus_;
  glib::GCharPtr directory_;
};

testing::PrivateBus* StarterTest::bus_ = nullptr;

TEST_F(StarterTest, TheRunningCopyGetsTheArgumentsDirectoryAndTokenOfTheLaterCopy) {
  RunningCopy copy;
  start_running_copy(copy, "uz.veq.StarterTest.Token");
  // The later copy should pass DESKTOP_STARTUP_ID on to the running copy as its activation token.
  const auto ended = run(
      {VEQ_LATER_COPY, "uz.veq.StarterTest.Token", VEQ_REPORTING_MODULE, "veqmeet://meeting/abc"},
      {{"DESKTOP_STARTUP_ID", "launch-7"}});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_EQ(ended.out, "");  // it never got as far as the module
  ASSERT_TRUE(copy.received);
  EXPECT_EQ(copy.received->arguments,
            (std::vector<std::string>{VEQ_LATER_COPY, "uz.veq.StarterTest.Token",
                                      VEQ_REPORTING_MODULE, "veqmeet://meeting/abc"}));
  EXPECT_EQ(copy.received->directory, directory_.get());
  // The token is read from the running copy after the handover, which shows it arrived with the
  // command line.
  EXPECT_EQ(copy.activation_token(), "launch-7");
}

TEST_F(StarterTest, ATokenThatIsNoUtf8IsDroppedWithoutAWarning) {
  struct Case {
    const char* identifier;
    std::vector<std::pair<const char*, const char*>> tokens;
    std::string received;
  };
  // Tokens that are not valid UTF-8 are dropped. In the second case the invalid
  // XDG_ACTIVATION_TOKEN gives way to the valid DESKTOP_STARTUP_ID.
  const std::vector<Case> cases = {
      {"uz.veq.StarterTest.BadStartupId", {{"DESKTOP_STARTUP_ID", "launch-\xff\xfe"}}, ""},
      {"uz.veq.StarterTest.BadActivationToken",
       {{"XDG_ACTIVATION_TOKEN", "token-\xc3"}, {"DESKTOP_STARTUP_ID", "launch-8"}},
       "launch-8"},
  };
  for (const auto& [identifier, tokens, received] : cases) {
    SCOPED_TRACE(identifier);
    RunningCopy copy;
    // Each case registers under its own identifier on the suite's shared bus.
    start_running_copy(copy, identifier);
    auto environment = tokens;
    // A GLib warning in the later copy ends it with a signal instead of status 0.
    environment.emplace_back("G_DEBUG", "fatal-criticals");
    const auto ended = run({VEQ_LATER_COPY, identifier, VEQ_REPORTING_MODULE}, environment);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_TRUE(copy.received);
    EXPECT_EQ(copy.activation_token(), received);
  }
}

TEST_F(StarterTest, TheLaterCopyEndsWithTheRunningCopysAnswer) {
  RunningCopy copy;
  // The handler returns 7, so the later copy must exit with 7 rather than its own status.
  copy.answer = 7;
  start_running_copy(copy, "uz.veq.StarterTest.Answer");
  EXPECT_EQ(run({VEQ_LATER_COPY, "uz.veq.StarterTest.Answer", VEQ_REPORTING_MODULE}).status, 7);
  EXPECT_TRUE(copy.received);
  // run removes the token variables and sets none here, so no token arrives.
  EXPECT_EQ(copy.activation_token(), "");
}

// No copy holds this identifier, so the started copy registers as primary and runs the reporting
// module, which ends with 42.
TEST_F(StarterTest, WithNoCopyRunningTheCopyRegistersAndRunsTheModule) {
  const auto ended =
      run({VEQ_LATER_COPY, "uz.veq.StarterTest.First", VEQ_REPORTING_MODULE, "veqmeet://open"});
  EXPECT_EQ(ended.status, 42) << ended.err;
  // The module prints argv from index 1 on, so the identifier and module path show up among the
  // arguments, followed by the link.
  EXPECT_EQ(ended.out,
            "uz.veq.StarterTest.First registered=1 remote=0 unique=1 "
            "uz.veq.StarterTest.First " VEQ_REPORTING_MODULE " veqmeet://open\n");
}

TEST_F(StarterTest, WithNoSessionBusTheCopyRunsTheModuleOnItsOwn) {
  // With the bus unreachable, the copy still reports itself as registered and not remote. Only
  // that prefix is checked, so the unique flag is left open.
  const auto ended = run({VEQ_LATER_COPY, "uz.veq.StarterTest.NoBus", VEQ_REPORTING_MODULE},
                         {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"}});
  EXPECT_EQ(ended.status, 42) << ended.err;
  EXPECT_THAT(ended.out, StartsWith("uz.veq.StarterTest.NoBus registered=1 remote=0 "));
}

TEST_F(StarterTest, AModuleThatCannotBeLoadedEndsTheStartWithTheReason) {
  const auto ended = run({VEQ_LATER_COPY, "uz.veq.StarterTest.NoModule", "/nonexistent/lib.so"});
  // A module that cannot be loaded aborts the process, so run's signal branch gives -SIGABRT, and
  // stderr names the path first.
  EXPECT_EQ(ended.status, -SIGABRT);
  EXPECT_THAT(ended.err, StartsWith("VEQ Meet ishga tushmadi: /nonexistent/lib.so: "));
}

TEST_F(StarterTest, TheProgramAnswersHelpAndVersionItselfAndHandsNothingOver) {
  RunningCopy copy;
  // The program's real identifier is used, so any handover from VEQ_PROGRAM would reach this copy.
  start_running_copy(copy, VEQ_APP_ID);
  const std::string help_start = "Foydalanish: veq-meet [PARAMETR]\n";
  // Help wins wherever it appears among the options, but after "--" it is a plain argument and is
  // handed over with no output.
  const struct {
    std::vector<std::string> arguments;
    std::optional<std::string> printed;  // nothing: handed over
  } cases[] = {
      {{"--help"}, help_start},
      {{"-h"}, help_start},
      {{"veqmeet://meeting/abc", "--help"}, help_start},
      {{"--version"}, "VEQ Meet " VEQ_VERSION "\n"},
      {{"--", "--help"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    // Cleared per case, so each case checks only its own handover.
    copy.received.reset();
    std::vector<std::string> argv{VEQ_PROGRAM};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto ended = run(argv);
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.err, "");
    if (c.printed) {
      // Only the start of the output is compared. The help test below checks the rest.
      EXPECT_THAT(ended.out, StartsWith(*c.printed));
      EXPECT_FALSE(copy.received);
    } else {
      EXPECT_EQ(ended.out, "");
      EXPECT_TRUE(copy.received);
    }
  }
}

TEST_F(StarterTest, HelpNamesTheOptionsInUzbekWithoutADisplayOrACopyRunning) {
  // No running copy is started and run removes the display variables, so help must work with
  // neither.
  const auto ended = run({VEQ_PROGRAM, "--help"});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_THAT(ended.out, HasSubstr("-h, --help"));
  EXPECT_THAT(ended.out, HasSubstr("--version"));
  EXPECT_THAT(ended.out, HasSubstr("ko\u02BBrsatish"));
  // The output is checked to be valid UTF-8 as a whole, not just its substrings.
  EXPECT_TRUE(g_utf8_validate(ended.out.c_str(), -1, nullptr));
}

}  // namespace
}  // namespace veq::testing
