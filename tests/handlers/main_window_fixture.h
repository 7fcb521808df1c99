#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/setup_app.h"
#include "app/tray_available.h"
#include "tests/handlers/test_addresses.h"
#include "tests/support/fake_runtime.h"
#include "tests/support/fake_setup_context.h"

namespace veq::testing {

// The main window as the setup makes it, on an engine without WebRTC (and, unless told, with
// the site data kept), driven through the hooks that the setup registers, as the backend calls
// them.
class MainWindowTest : public ::testing::Test {
 protected:
  explicit MainWindowTest(shell::SiteDataStorage site_data = {}) {
    setup.set_site_data(std::move(site_data));
    runtime->state().emplace<app::TrayAvailable>();
    shell::WindowEntry entry;
    entry.label = "main";
    runtime->mutable_config().windows = {entry};
    runtime->set_engine_features(shell::EngineFeatures{.webrtc = false});
    EXPECT_TRUE(app::setup_app(setup));
    main = std::static_pointer_cast<FakeWindow>(runtime->window("main"));
  }

  WindowRecipe& recipe() const { return *setup.window_recipes().at(0); }

  // The window shows the page, as the backend reports it.
  void show(const std::string& page) {
    main->set_current_url(parse_url(page));
    recipe().page_shown_hook(*main, parse_url(page));
  }

  std::optional<std::string> notice_text() const {
    return main->notice() ? std::optional(main->notice()->text) : std::nullopt;
  }

  std::vector<std::string> navigations() const { return hrefs(main->navigations()); }
  std::vector<std::string> browser_opens() const { return hrefs(runtime->browser_opens()); }

  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
  FakeSetupContext setup{runtime};
  std::shared_ptr<FakeWindow> main;
};

}  // namespace veq::testing
