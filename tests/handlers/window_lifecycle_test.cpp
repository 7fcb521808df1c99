/*
 * Tests handle_window_event and handle_second_instance on a FakeRuntime. The close handler
 * prevents the close and hides the main window only when TrayAvailable says there is a tray and
 * the window's current address can be read and is off the service origin. In every other case it
 * lets the close through untouched. A second instance brings the main window forward and does not
 * navigate.
 */
#include "app/window_lifecycle.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/second_instance.h"
#include "app/tray_available.h"
#include "tests/handlers/test_addresses.h"
#include "tests/support/fake_runtime.h"

namespace veq::app {
namespace {

using testing::FakeRuntime;
using testing::FakeWindow;
using testing::HOST;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using Op = FakeWindow::Operation;

// Brought forward showing the launcher, which then warms the service's connection for a join.
const std::vector<Op> BROUGHT_BACK_TO_THE_LAUNCHER = {Op::unminimize, Op::show, Op::set_focus,
                                                      Op::warm_connection};

class WindowLifecycle : public ::testing::Test {
 protected:
  // Each runtime needs a TrayAvailable entry before set_tray can write to it.
  WindowLifecycle() { runtime->state().emplace<TrayAvailable>(); }

  // Writes the flag through the handle, which is where handle_window_event reads it.
  void set_tray(bool available) { runtime->handle().state<TrayAvailable>().value = available; }

  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
};

struct CloseCase {
  bool tray;
  std::optional<std::string> address;  // nothing: the address cannot be read
  std::string label;
  // Expected both that the close is prevented and that main records exactly one hide.
  bool hidden;
};

TEST_F(WindowLifecycle, HidesTheMainWindowOnCloseOnlyWithATrayAndOffTheService) {
  // Only an exact match of the service origin counts as on the service. A different port, plain
  // http, or a user part in front of the host all count as off the service, so the window hides.
  const std::vector<CloseCase> cases = {
      {true, LAUNCHER, "main", true},
      {true, ORIGIN + "/meeting/abc-defg-hij", "main", false},
      {true, ORIGIN + "/", "main", false},
      {true, std::nullopt, "main", false},
      {true, "https://" + HOST + ":8443/meeting/abc", "main", true},
      {true, "http://" + HOST + "/meeting/abc", "main", true},
      {true, "https://user@" + HOST + "/", "main", true},
      {false, LAUNCHER, "main", false},
      {false, ORIGIN + "/meeting/abc-defg-hij", "main", false},
      {false, std::nullopt, "main", false},
      {true, LAUNCHER, "other", false},
      {true, ORIGIN + "/meeting/abc-defg-hij", "other", false},
      {true, std::nullopt, "other", false},
      {false, LAUNCHER, "other", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((c.tray ? "tray, " : "no tray, ") + c.address.value_or("unreadable") + ", " +
                 c.label);
    // A new runtime per case keeps windows and recorded operations from carrying over, and it
    // needs its TrayAvailable entry put back.
    runtime = std::make_shared<FakeRuntime>();
    runtime->state().emplace<TrayAvailable>();
    set_tray(c.tray);
    const auto main = runtime->add_window("main", parse_url(LAUNCHER));
    if (c.address) {
      main->set_current_url(parse_url(*c.address));
    } else {
      // An address that cannot be read is handled like one on the service: the close goes through.
      main->fail_reading("the web view is gone");
    }
    // For the "other" label a second window is closed. Only a window labelled main is ever hidden.
    const auto closing = c.label == "main" ? main : runtime->add_window(c.label);
    shell::WindowEvent close(shell::WindowEventKind::close_requested);
    handle_window_event(runtime->handle(), *closing, close);
    EXPECT_EQ(close.close_prevented(), c.hidden);
    // Only main's operations are checked, so a close of another window must not touch main.
    EXPECT_EQ(main->operations(), c.hidden ? std::vector<Op>{Op::hide} : std::vector<Op>{});
  }
}

TEST_F(WindowLifecycle, KeepsTheWindowWhenHidingFailsAndIgnoresOtherEvents) {
  set_tray(true);
  const auto main = runtime->add_window("main", parse_url(LAUNCHER));
  // Hiding fails, yet the close stays prevented, so the window is kept and not closed. The failed
  // hide is still recorded.
  main->fail(Op::hide, "window is gone");
  shell::WindowEvent close(shell::WindowEventKind::close_requested);
  handle_window_event(runtime->handle(), *main, close);
  EXPECT_TRUE(close.close_prevented());

  // Events other than a close request are not prevented and add no operations.
  shell::WindowEvent other(shell::WindowEventKind::other);
  handle_window_event(runtime->handle(), *main, other);
  EXPECT_FALSE(other.close_prevented());
  EXPECT_EQ(main->operations(), std::vector<Op>{Op::hide});
}

TEST_F(WindowLifecycle, LetsTheCloseThroughWhenNoMainWindowCanBeFound) {
  set_tray(true);
  // This window is not registered with the runtime, so the handler finds no main window. The close
  // goes through and the window is left untouched.
  FakeWindow detached("main", parse_url(LAUNCHER));
  shell::WindowEvent close(shell::WindowEventKind::close_requested);
  handle_window_event(runtime->handle(), detached, close);
  EXPECT_FALSE(close.close_prevented());
  EXPECT_TRUE(detached.operations().empty());
}

TEST_F(WindowLifecycle, ASecondCopyOnlyBringsTheMainWindowForward) {
  const auto main = runtime->add_window("main", parse_url(LAUNCHER));
  // The second copy's arguments carry a meeting link, yet the empty navigations() shows that the
  // link is not followed.
  handle_second_instance(runtime->handle(), {"/usr/bin/veq-meet", "veqmeet://meeting/abc-defg-hij"},
                         "/home/user");
  EXPECT_EQ(main->operations(), BROUGHT_BACK_TO_THE_LAUNCHER);
  EXPECT_TRUE(main->navigations().empty());
}

}  // namespace
}  // namespace veq::app
