/*
 * Checks the application record that build_app_config makes from the launcher's asset set: its
 * single main window, content policy and extra header, identity and package fields, deep-link
 * scheme, default icon images and permissions. It then checks SemanticVersion::parse on
 * well-formed and malformed version texts.
 */
#include <gtest/gtest.h>

#include "base/identity.h"
#include "config/program_config.h"
#include "desktop-ui/launcher_assets.h"

namespace veq::config {
namespace {

// Built once on first use and shared by every test, so each reads the same record.
const shell::AppConfig& record() {
  static const shell::AppConfig config = build_app_config(desktop_ui::launcher_assets());
  return config;
}

TEST(ConfigRecord, HasOneMainWindowOfTheLauncherSize) {
  ASSERT_EQ(record().windows.size(), 1u);
  const auto& main = record().windows.front();
  EXPECT_EQ(main.label, "main");
  EXPECT_FALSE(main.create_at_start);  // the setup hook builds it
  EXPECT_EQ(main.start_page, "index.html");
  EXPECT_TRUE(main.center);
  EXPECT_FALSE(main.x || main.y);
  // The window opens at 940 by 620, can shrink to 460 by 520, and has no maximum.
  EXPECT_EQ(main.size, (shell::LogicalSize{940, 620}));
  EXPECT_EQ(main.min_size, (shell::LogicalSize{460, 520}));
  EXPECT_FALSE(main.max_size);
  EXPECT_EQ(main.title, record().product_name);
  EXPECT_EQ(main.title, "VEQ Meet");
  EXPECT_TRUE(main.resizable && main.maximizable && main.minimizable && main.closable);
  EXPECT_FALSE(main.fullscreen || main.maximized || main.transparent || main.always_on_top);
  EXPECT_TRUE(main.visible && main.focus && main.decorations && main.drag_drop);
  EXPECT_FALSE(main.incognito || main.zoom_hotkeys);
  EXPECT_FALSE(main.user_agent || main.proxy_url || main.theme || main.background_color);
}

TEST(ConfigRecord, PolicyIsTheSevenDirectivesInOrder) {
  ASSERT_TRUE(record().security.content_security_policy);
  EXPECT_EQ(*record().security.content_security_policy,
            "default-src 'self'; connect-src veqipc:; img-src 'self' data:; style-src 'self'; "
            "script-src 'self'; object-src 'none'; base-uri 'none'");
  EXPECT_TRUE(record().security.extend_policy_with_hashes);
  EXPECT_FALSE(record().security.freeze_prototype);
  using Header = std::pair<std::string, std::string>;
  // The one extra header asks for an early connection to the host that VEQ_MEET_HOST names.
  EXPECT_EQ(record().security.extra_headers,
            (std::vector<Header>{{"Link", "<https://" VEQ_MEET_HOST ">; rel=preconnect"}}));
}

TEST(ConfigRecord, IdentityAndPackage) {
  EXPECT_EQ(record().product_name, "VEQ Meet");
  EXPECT_EQ(record().version, "0.2.0");
  EXPECT_EQ(record().identifier, "uz.veq.MeetDesktop");
  EXPECT_FALSE(record().main_binary_name);
  const auto& package = record().package;
  EXPECT_EQ(package.name, "VEQ Meet");
  // The package version is the parsed form of the version text, with empty pre-release and build
  // parts.
  EXPECT_EQ(package.version, (shell::SemanticVersion{0, 2, 0, "", ""}));
  EXPECT_EQ(package.authors, "");
  EXPECT_EQ(package.description, "VEQ Meet desktop");
  EXPECT_EQ(package.package_name, "veq-meet");
}

TEST(ConfigRecord, DeepLinksTheOneScheme) {
  ASSERT_EQ(record().deep_link.size(), 1u);
  EXPECT_EQ(record().deep_link.begin()->second.desktop_schemes,
            std::vector<std::string>{"veqmeet"});
}

TEST(ConfigRecord, DefaultIconIsNamedAsInstalledWithSmallRawImages) {
  ASSERT_TRUE(record().default_window_icon);
  const auto& icon = *record().default_window_icon;
  EXPECT_EQ(icon.name, "uz.veq.MeetDesktop");
  // The sizes a status bar draws, smallest first, with every pixel there: a few KiB in all.
  std::vector<std::uint32_t> sides;
  std::size_t bytes = 0;
  for (const auto& image : icon.images) {
    EXPECT_EQ(image.width, image.height);
    // Four bytes for each pixel of a square image, so a 16-pixel side gives 16 × 16 × 4 = 1024
    // bytes.
    EXPECT_EQ(image.pixels.size(), std::size_t{image.width} * image.height * 4);
    sides.push_back(image.width);
    bytes += image.pixels.size();
  }
  EXPECT_EQ(sides, (std::vector<std::uint32_t>{16, 22, 24, 32}));
  // The four sizes sum to (256 + 484 + 576 + 1024) × 4 = 9360 bytes, under the 16 KiB bound.
  EXPECT_LT(bytes, 16u * 1024);
}

TEST(ConfigRecord, CarriesTheAssetSetAndItsPermissions) {
  EXPECT_EQ(record().assets, &desktop_ui::launcher_assets());
  ASSERT_EQ(record().security.capabilities.size(), 1u);
  EXPECT_EQ(record().security.capabilities.front().identifier, "local-home");
  // The record declares two allowed permissions and no application commands.
  ASSERT_EQ(record().permissions.allowed.size(), 2u);
  EXPECT_FALSE(record().permissions.app_commands_declared);
  EXPECT_EQ(record().build.minimum_system_version, "10.13");
  EXPECT_EQ(record().build.frontend_dist, "../desktop-ui");
}

TEST(SemanticVersion, ReadsOnlyWellFormedVersions) {
  struct Case {
    const char* text;
    std::optional<shell::SemanticVersion> expected;
  };
  // Accepted: three numbers, with an optional pre-release after - and build after +. Refused: too
  // few parts, a leading zero, an empty pre-release, build or dot-separated identifier, a trailing
  // space, a prefix, and a number too large to hold.
  const Case cases[] = {
      {"0.2.0", shell::SemanticVersion{0, 2, 0, "", ""}},
      {"10.20.30", shell::SemanticVersion{10, 20, 30, "", ""}},
      {"1.0.0-rc.1+build.5", shell::SemanticVersion{1, 0, 0, "rc.1", "build.5"}},
      {"1.0.0+20130313144700", shell::SemanticVersion{1, 0, 0, "", "20130313144700"}},
      {"", std::nullopt},
      {"1.0", std::nullopt},
      {"01.0.0", std::nullopt},
      {"1.0.0-", std::nullopt},
      {"1.0.0-a..b", std::nullopt},
      {"1.0.0+", std::nullopt},
      {"1.0.0 ", std::nullopt},
      {"v1.0.0", std::nullopt},
      {"99999999999999999999.0.0", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::SemanticVersion::parse(c.text), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace veq::config
