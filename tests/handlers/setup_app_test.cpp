/*
 * Exercises setup_app through a fake setup context that records each call in order and can fail at
 * chosen steps. The fixture gives the runtime one "main" window entry with an empty start page, a
 * 1x1 icon and a TrayAvailable state. setup_app builds the window recipe with its hooks, routes
 * start links, then creates the tray. The tests read back the recipe, the fake window's
 * navigations and the runtime's browser opens.
 */
#include "app/setup_app.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/desktop_marker_script.h"
#include "app/tray_available.h"
#include "tests/handlers/test_addresses.h"
#include "tests/support/fake_runtime.h"
#include "tests/support/fake_setup_context.h"

namespace veq::app {
namespace {

using testing::FakeRuntime;
using testing::FakeSetupContext;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;

class SetupApp : public ::testing::Test {
 protected:
  SetupApp() {
    // TrayAvailable must already be in the runtime state, because setup_app's tray outcome is read
    // back from it.
    runtime->state().emplace<TrayAvailable>();
    auto& config = runtime->mutable_config();
    shell::WindowEntry entry;
    entry.label = "main";
    entry.start_page = "";
    config.windows = {entry};
    config.default_window_icon =
        shell::AppIcon{.name = "uz.veq.MeetDesktop",
                       .images = {shell::RgbaImage{.pixels = pixels, .width = 1, .height = 1}}};
  }

  std::vector<std::string> main_navigations() {
    return testing::hrefs(runtime_main()->navigations());
  }

  std::shared_ptr<testing::FakeWindow> runtime_main() {
    return std::static_pointer_cast<testing::FakeWindow>(runtime->window("main"));
  }

  // One opaque RGBA pixel: four bytes for width 1 by height 1. Members are initialised before the
  // constructor body, so the icon built there sees these bytes.
  std::array<std::uint8_t, 4> pixels = {0, 0, 0, 255};
  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
  // Declared after runtime, so it receives the already-created pointer; declaring it first would
  // hand it an empty shared_ptr.
  FakeSetupContext setup{runtime};
};

TEST_F(SetupApp, BuildsTheMainWindowWithItsScriptAndHooks) {
  ASSERT_TRUE(setup_app(setup));
  ASSERT_EQ(setup.window_recipes().size(), 1u);
  const auto& recipe = *setup.window_recipes()[0];
  EXPECT_TRUE(recipe.built);
  EXPECT_EQ(recipe.entry.label, "main");
  // The marker script is the only init script, and its text sets window.veqDesktop only when the
  // page's origin is the service.
  EXPECT_EQ(recipe.init_scripts, std::vector<std::string>{std::string(DESKTOP_MARKER_SCRIPT)});
  EXPECT_EQ(DESKTOP_MARKER_SCRIPT, "if(location.origin==='" + ORIGIN +
                                       "'){window.veqDesktop={isDesktop:true,isVeqShell:true}}");

  ASSERT_TRUE(recipe.navigation_hook && recipe.new_window_hook);
  EXPECT_TRUE(recipe.navigation_hook(parse_url(LAUNCHER)));
  EXPECT_FALSE(recipe.navigation_hook(parse_url("https://meet.example.com/")));
  // The hook refuses the authorization page but does not open the browser itself; the browser
  // hand-off runs through browser_pages.
  EXPECT_FALSE(recipe.navigation_hook(parse_url(ORIGIN + "/desktop/authorize")));
  EXPECT_TRUE(runtime->browser_opens().empty());
  // The window's own navigations to the authorization page go to the browser.
  ASSERT_EQ(recipe.browser_pages.size(), 1u);
  EXPECT_EQ(recipe.browser_pages[0].first.href(), ORIGIN + "/desktop/authorize");
  const auto target = parse_url(ORIGIN + "/desktop/authorize?state=1");
  // The registered handler passes the full address, query included, to the browser unchanged.
  recipe.browser_pages[0].second(target);
  EXPECT_EQ(runtime->browser_opens(), std::vector<url::Url>{target});
  EXPECT_EQ(recipe.new_window_hook(parse_url(ORIGIN), {}), shell::NewWindowResponse::deny);
  ASSERT_TRUE(recipe.media_hook && recipe.download_hook);
  // The media and download hooks follow the page origin: service pages pass and the launcher does
  // not.
  EXPECT_TRUE(recipe.media_hook({{parse_url(ORIGIN + "/meeting/a")}}));
  EXPECT_FALSE(recipe.media_hook({{parse_url(LAUNCHER)}}));
  EXPECT_TRUE(recipe.download_hook({parse_url(ORIGIN + "/files")}));
  EXPECT_FALSE(recipe.download_hook({parse_url(LAUNCHER)}));

  EXPECT_NE(runtime->window("main"), nullptr);
  EXPECT_TRUE(runtime->handle().state<TrayAvailable>().value.load());
}

TEST_F(SetupApp, RoutesStartLinksAndLaterDeliveriesInOrderAndListensFirst) {
  setup.set_current_deep_links(
      {parse_url("veqmeet://meeting/abc-defg-hij"), parse_url("veqmeet://meeting/zzz-yyy")});
  ASSERT_TRUE(setup_app(setup));
  // The call order shows the open-URL listener is registered before the start links are read, and
  // the tray is created last.
  EXPECT_EQ(setup.calls(), (std::vector<std::string>{"window_builder", "site_data", "on_open_urls",
                                                     "current_deep_links", "create_tray"}));
  // The second start link finds the first room shown and leaves it.
  EXPECT_EQ(main_navigations(), std::vector<std::string>{room("abc-defg-hij")});

  // Puts the fake window back on the launcher before the later delivery.
  runtime_main()->set_current_url(parse_url(LAUNCHER));
  setup.deliver_urls({parse_url("veqmeet://signin"), parse_url("veqmeet://auth/callback?c=1")});
  // signin maps to /desktop/connect, and the callback's query c=1 reaches /desktop/finish as the
  // fragment #c=1.
  EXPECT_EQ(main_navigations(),
            (std::vector<std::string>{room("abc-defg-hij"), ORIGIN + "/desktop/connect",
                                      ORIGIN + "/desktop/finish#c=1"}));
}

TEST_F(SetupApp, FailsWithTheShellsErrorWhenTheWindowOrTheStartLinksCannotBeHad) {
  // Reassigns the fixture's runtime by reference and builds a fresh context for each run. It
  // returns the error message, or an empty string on success, so an unexpected success shows as a
  // mismatch.
  const auto failure_with = [&](auto make_fail) {
    runtime = std::make_shared<FakeRuntime>();
    runtime->state().emplace<TrayAvailable>();
    runtime->mutable_config().windows = {shell::WindowEntry{}};
    FakeSetupContext failing{runtime};
    make_fail(failing);
    const auto status = setup_app(failing);
    return status ? std::string() : status.error().message;
  };
  EXPECT_EQ(failure_with([](FakeSetupContext& s) { s.fail_window_builder("no display"); }),
            "no display");
  EXPECT_EQ(failure_with([](FakeSetupContext& s) { s.fail_window_build("no web view"); }),
            "no web view");
  EXPECT_EQ(
      failure_with([](FakeSetupContext& s) { s.fail_current_deep_links("no deep-link list"); }),
      "no deep-link list");
}

TEST_F(SetupApp, GoesOnWithoutATray) {
  // A tray failure is not fatal: setup succeeds, writes one stderr line with the shell's reason,
  // and leaves TrayAvailable false.
  setup.fail_tray("no status notifier watcher");
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(setup_app(setup));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "VEQ Meet: tray unavailable: no status notifier watcher\n");
  EXPECT_FALSE(runtime->handle().state<TrayAvailable>().value.load());
}

}  // namespace
}  // namespace veq::app
