/*
 * Tests create_tray and the two tray handlers against FakeRuntime and FakeSetupContext. The
 * fixture puts a TrayAvailable flag into the runtime state and gives the config a window icon over
 * the fixture's own pixel array. create_tray should turn that icon into one request in
 * setup.tray_requests(), set the flag only when the tray exists, and print only on failure. The
 * spec's callbacks, or the handlers called directly, either bring the main window back to the
 * launcher or ask the runtime to exit with status 0.
 */
#include "app/tray.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/tray_available.h"
#include "tests/handlers/test_addresses.h"
#include "tests/support/fake_runtime.h"
#include "tests/support/fake_setup_context.h"

namespace veq::app {
namespace {

using testing::BROUGHT_BACK_TO_THE_LAUNCHER;
using testing::FakeRuntime;
using testing::FakeSetupContext;
using testing::FakeWindow;
using testing::LAUNCHER;
using testing::parse_url;
using Op = FakeWindow::Operation;

class Tray : public ::testing::Test {
 protected:
  Tray() {
    // The flag must exist in the state before create_tray writes it and before tray_available()
    // reads it.
    runtime->state().emplace<TrayAvailable>();
    // The icon is 2 by 1 pixels at 4 bytes each, so it covers exactly the 8 bytes of pixels.
    runtime->mutable_config().default_window_icon =
        shell::AppIcon{.name = "uz.veq.MeetDesktop",
                       .images = {shell::RgbaImage{.pixels = pixels, .width = 2, .height = 1}}};
  }

  // Reads the flag through the runtime handle, the same path the code under test uses.
  bool tray_available() { return runtime->handle().state<TrayAvailable>().value.load(); }

  // The icon borrows these bytes and does not copy them, so this array must outlive the tray
  // request. The test compares its data pointer against the request's.
  std::array<std::uint8_t, 8> pixels = {1, 2, 3, 255, 4, 5, 6, 0};
  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
  // Members initialise in the order they are declared, so runtime already exists when main and
  // setup use it.
  std::shared_ptr<FakeWindow> main = runtime->add_window("main", parse_url(LAUNCHER));
  FakeSetupContext setup{runtime};
};

TEST_F(Tray, CreatesTheIconWithItsMenuAndRecordsThatItExists) {
  ::testing::internal::CaptureStderr();
  // stderr is captured around the call so that a successful start is shown to print nothing.
  create_tray(setup);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(tray_available());

  ASSERT_EQ(setup.tray_requests().size(), 1u);
  const auto& spec = setup.tray_requests()[0];
  EXPECT_EQ(spec.id, "veq-meet-tray");
  // The record's icon: its name, and its pixels borrowed, not copied.
  EXPECT_EQ(spec.icon.name, "uz.veq.MeetDesktop");
  ASSERT_EQ(spec.icon.images.size(), 1u);
  // Equal data pointers prove that the request points into the fixture's array and holds no copy.
  EXPECT_EQ(spec.icon.images[0].pixels.data(), pixels.data());
  EXPECT_EQ(spec.icon.images[0].pixels.size(), pixels.size());
  EXPECT_EQ(spec.icon.images[0].width, 2u);
  EXPECT_EQ(spec.icon.images[0].height, 1u);
  EXPECT_FALSE(spec.icon_as_template);
  EXPECT_EQ(spec.tooltip, "VEQ Meet");
  EXPECT_FALSE(spec.title.has_value());
  EXPECT_FALSE(spec.menu_on_left_click);
  ASSERT_EQ(spec.menu.size(), 2u);
  EXPECT_EQ(spec.menu[0].id, "show");
  EXPECT_EQ(spec.menu[0].text, "Ko\xCA\xBBrsatish");
  EXPECT_EQ(spec.menu[1].id, "quit");
  EXPECT_EQ(spec.menu[1].text, "Chiqish");
  for (const auto& item : spec.menu) {
    EXPECT_TRUE(item.enabled);
    EXPECT_FALSE(item.accelerator.has_value());
  }

  // The tray delivers its events to the program's handlers.
  ASSERT_TRUE(spec.on_tray_event && spec.on_menu_event);
  // A default-made TrayEvent brings the window back. By the table below, only a left-button click
  // on release does that, so these must be its defaults.
  spec.on_tray_event(runtime->handle(), shell::TrayEvent{});
  EXPECT_EQ(main->operations(), BROUGHT_BACK_TO_THE_LAUNCHER);
  // The menu callback quits with exit status 0, and each exit request is recorded once.
  spec.on_menu_event(runtime->handle(), "quit");
  EXPECT_EQ(runtime->exit_requests(), std::vector<int>{0});
}

TEST_F(Tray, ReportsAFailedTrayOnceAndRunsWithoutIt) {
  // The next tray request fails with this reason. create_tray must print one line with the prefix
  // and the reason, and leave the flag false.
  setup.fail_tray("no status notifier watcher");
  ::testing::internal::CaptureStderr();
  // Nothing is thrown, so after a failure the program goes on without a tray.
  create_tray(setup);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "VEQ Meet: tray unavailable: no status notifier watcher\n");
  EXPECT_FALSE(tray_available());
}

TEST_F(Tray, GoesWithoutATrayQuietlyWhenThereIsNoIcon) {
  // With no default icon, create_tray makes no request at all and prints nothing. This differs
  // from a failed request.
  runtime->mutable_config().default_window_icon.reset();
  ::testing::internal::CaptureStderr();
  create_tray(setup);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(setup.tray_requests().empty());
  EXPECT_FALSE(tray_available());
}

TEST_F(Tray, ShowsTheWindowOnlyWhenTheLeftButtonIsReleased) {
  using Kind = shell::TrayEvent::Kind;
  using shell::ButtonState;
  using shell::MouseButton;
  // Only the first case shows the window. A press, any other button, a double click, or hover and
  // move events all leave it alone.
  const std::vector<std::pair<shell::TrayEvent, bool>> cases = {
      {{Kind::click, MouseButton::left, ButtonState::released}, true},
      {{Kind::click, MouseButton::left, ButtonState::pressed}, false},
      {{Kind::click, MouseButton::right, ButtonState::released}, false},
      {{Kind::click, MouseButton::right, ButtonState::pressed}, false},
      {{Kind::click, MouseButton::middle, ButtonState::released}, false},
      {{Kind::double_click, MouseButton::left, ButtonState::released}, false},
      {{Kind::enter, MouseButton::left, ButtonState::released}, false},
      {{Kind::move, MouseButton::left, ButtonState::released}, false},
      {{Kind::leave, MouseButton::left, ButtonState::released}, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // Each case adds a new main window so that operations() starts empty. The true case passes
    // only if the handler acts on this newest window.
    main = runtime->add_window("main", parse_url(LAUNCHER));
    handle_tray_event(runtime->handle(), cases[i].first);
    EXPECT_EQ(main->operations(),
              cases[i].second ? BROUGHT_BACK_TO_THE_LAUNCHER : std::vector<Op>{});
  }
  // No tray event, whatever its kind or button, asks the program to exit.
  EXPECT_TRUE(runtime->exit_requests().empty());
}

TEST_F(Tray, MenuShowsTheWindowOrQuitsAndIgnoresOtherItems) {
  handle_tray_menu_event(runtime->handle(), "show");
  EXPECT_EQ(main->operations(), BROUGHT_BACK_TO_THE_LAUNCHER);
  EXPECT_TRUE(runtime->exit_requests().empty());

  main = runtime->add_window("main", parse_url(LAUNCHER));
  // Item ids match exactly and are case-sensitive, so differently cased, empty or unknown ids do
  // nothing.
  for (const std::string item : {"Show", "QUIT", "", "other"}) {
    handle_tray_menu_event(runtime->handle(), item);
  }
  EXPECT_TRUE(main->operations().empty());
  EXPECT_TRUE(runtime->exit_requests().empty());

  handle_tray_menu_event(runtime->handle(), "quit");
  EXPECT_EQ(runtime->exit_requests(), std::vector<int>{0});
  // Quitting only records an exit request and does nothing to the window.
  EXPECT_TRUE(main->operations().empty());
}

}  // namespace
}  // namespace veq::app
