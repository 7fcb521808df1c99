/*
 * Builds the compiled-in application record: its identity, a semantic-version package entry, one
 * main window that is made later, the security policy with its single capability, the deep-link
 * scheme, the window icon and the build paths. The permission table comes from the capabilities,
 * and the icon images come from the embedded pixel sets.
 */
#include "config/program_config.h"

#include "assets/desktop/app_icon.h"
#include "base/fatal.h"
#include "base/identity.h"
#include "config/capabilities.h"
#include "main-window/main_window.h"

namespace veq::config {

namespace {

constexpr const char* PRODUCT_NAME = "VEQ Meet";

shell::WindowEntry main_window() {
  shell::WindowEntry entry;
  entry.label = main_window::LABEL;
  entry.create_at_start = false;  // the setup hook makes it
  entry.start_page = "index.html";
  entry.center = true;
  entry.size = {940, 620};
  entry.min_size = shell::LogicalSize{460, 520};
  entry.title = PRODUCT_NAME;
  entry.drag_drop = true;
  entry.incognito = false;
  entry.zoom_hotkeys = false;
  return entry;
}

// Named as installed, so that the desktop draws it at whatever size it needs.
shell::AppIcon default_window_icon() {
  // Images are added in the order app_icon_pixels returns them. Each one is square, so its side is
  // given as both width and height.
  shell::AppIcon icon{.name = VEQ_APP_ID, .images = {}};
  for (const auto& image : desktop_assets::app_icon_pixels()) {
    icon.images.push_back({image.rgba, image.side, image.side});
  }
  return icon;
}

}  // namespace

shell::AppConfig build_app_config(const shell::AssetSet& assets) {
  shell::AppConfig config;
  config.product_name = PRODUCT_NAME;
  config.version = VEQ_VERSION;
  config.identifier = VEQ_APP_ID;

  auto version = shell::SemanticVersion::parse(VEQ_VERSION);
  // Stops the process at once when VEQ_VERSION does not parse, rather than building a record
  // without a version.
  if (!version) veq_fatal("the version of the program is not a semantic version");
  config.package = {PRODUCT_NAME, *version, "", "VEQ Meet desktop", "veq-meet"};

  config.windows = {main_window()};

  config.security.content_security_policy = CONTENT_SECURITY_POLICY;
  config.security.extend_policy_with_hashes = true;
  config.security.freeze_prototype = false;
  // A join from the launcher then goes out on a connection whose handshake is already done.
  config.security.extra_headers = {{"Link", "<" VEQ_MEET_ORIGIN ">; rel=preconnect"}};
  config.security.capabilities = {local_home_capability()};
  // Derived from the capabilities set on the line above, so this line must stay after it.
  config.permissions = resolve_permissions(config.security.capabilities);

  config.global_script_api = true;
  config.deep_link["deep-link"] = shell::DeepLinkSettings{{VEQ_LINK_SCHEME}};
  config.default_window_icon = default_window_icon();
  // Only the address is stored, so the caller's asset set must outlive the returned record.
  config.assets = &assets;
  config.build = {
      "../desktop-ui",
      {"../assets/desktop/icon.png", "../assets/desktop/icon.icns", "../assets/desktop/icon.ico"},
      "10.13"};
  return config;
}

}  // namespace veq::config
