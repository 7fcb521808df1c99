/*
 * Checks that capture state drives screen keep-on requests. Each capture change yields one
 * request: KEEP_ON while any tracked window holds a camera or microphone, SLEEP once none does.
 * The first test reaches ScreenInMeetings through the capture hook that setup_app registers for
 * the main window. The second drives it directly with two window labels.
 */
#include "app/screen_in_meetings.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/setup_app.h"
#include "app/tray_available.h"
#include "tests/support/fake_runtime.h"
#include "tests/support/fake_setup_context.h"

namespace veq::app {
namespace {

using Requests = std::vector<std::optional<std::string>>;
// screen_requests records this text for a keep-on request and nullopt for a release.
const std::optional<std::string> KEEP_ON = "Uchrashuv davom etmoqda";
const std::optional<std::string> SLEEP = std::nullopt;

constexpr shell::CaptureState NOTHING{};
constexpr shell::CaptureState MICROPHONE{.microphone = true};
constexpr shell::CaptureState CAMERA{.camera = true};
constexpr shell::CaptureState BOTH{.camera = true, .microphone = true};

// A request is recorded on every hook call, even with no change, so MICROPHONE, BOTH and CAMERA
// give three KEEP_ON in a row.
TEST(ScreenInMeetings, TheMainWindowsCaptureKeepsTheScreenOnUntilItHoldsNoDevice) {
  auto runtime = std::make_shared<testing::FakeRuntime>();
  runtime->state().emplace<TrayAvailable>();
  shell::WindowEntry entry;
  entry.label = "main";
  runtime->mutable_config().windows = {entry};
  testing::FakeSetupContext setup{runtime};
  ASSERT_TRUE(setup_app(setup));
  const auto& hook = setup.window_recipes().at(0)->capture_hook;
  ASSERT_TRUE(hook);
  auto& window = *runtime->window("main");

  for (const auto capture : {MICROPHONE, BOTH, CAMERA, NOTHING, CAMERA, NOTHING})
    hook(window, capture);
  EXPECT_EQ(runtime->screen_requests(),
            (Requests{KEEP_ON, KEEP_ON, KEEP_ON, SLEEP, KEEP_ON, SLEEP}));
}

// Captures are tracked per window label: "main" dropping its microphone still gives KEEP_ON
// because "other" holds the camera, and SLEEP comes only when both are empty.
TEST(ScreenInMeetings, StaysOnWhileAnyWindowCaptures) {
  auto runtime = std::make_shared<testing::FakeRuntime>();
  ScreenInMeetings screen;
  screen.capture_changed(runtime->handle(), "main", MICROPHONE);
  screen.capture_changed(runtime->handle(), "other", CAMERA);
  screen.capture_changed(runtime->handle(), "main", NOTHING);
  screen.capture_changed(runtime->handle(), "other", NOTHING);
  EXPECT_EQ(runtime->screen_requests(), (Requests{KEEP_ON, KEEP_ON, KEEP_ON, SLEEP}));
}

}  // namespace
}  // namespace veq::app
