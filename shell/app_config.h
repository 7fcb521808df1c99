#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "shell/asset_set.h"
#include "shell/permissions.h"

namespace veq::shell {

struct SemanticVersion {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::string pre_release;
  std::string build;

  // "MAJOR.MINOR.PATCH[-PRE][+BUILD]"; nothing when the text is no semantic version.
  static std::optional<SemanticVersion> parse(std::string_view text);
  bool operator==(const SemanticVersion&) const = default;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct LogicalSize {
  double width = 0, height = 0;
  bool operator==(const LogicalSize&) const = default;
};

// How one window and its web view are made. Settings the Linux shell has no use for keep their
// values here so that every backend reads the same record.
struct WindowEntry {
  std::string label;
  bool create_at_start = false;
  std::string start_page;  // relative to the asset origin
  bool center = true;
  std::optional<double> x, y;
  LogicalSize size;
  std::optional<LogicalSize> min_size;
  std::optional<LogicalSize> max_size;
  std::string title;
  bool resizable = true, maximizable = true, minimizable = true, closable = true;
  bool fullscreen = false, maximized = false;
  bool visible = true;
  bool focus = true;
  bool decorations = true;
  bool shadow = true;
  bool transparent = false;
  bool always_on_top = false, always_on_bottom = false, visible_on_all_workspaces = false;
  bool content_protected = false;
  std::optional<std::string> theme;
  std::optional<std::string> user_agent;
  bool drag_drop = true;
  bool incognito = false;
  bool zoom_hotkeys = false;
  std::optional<bool> devtools;
  std::optional<std::string> proxy_url;
  std::optional<std::uint32_t> background_color;
};

struct SecuritySettings {
  std::optional<std::string> content_security_policy;
  bool extend_policy_with_hashes = true;
  bool freeze_prototype = false;
  bool isolation = false;
  bool local_file_scheme = false;
  std::vector<std::pair<std::string, std::string>> extra_headers;
  std::vector<Capability> capabilities;
};

struct DeepLinkSettings {
  std::vector<std::string> desktop_schemes;
};

// Raw pixels, rows top to bottom, 8 bits per channel in R, G, B, A order.
struct RgbaImage {
  std::span<const std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
};

// The application's icon: the name it is installed under in the desktop's icon theme, and the
// same picture as raw pixels at a few small sizes, smallest first, for whoever cannot look the
// name up.
struct AppIcon {
  std::string name;
  std::vector<RgbaImage> images;
};

struct BuildInputs {
  std::string frontend_dist;
  std::vector<std::string> icons;
  std::string minimum_system_version;
};

// Everything the program knows about itself; built once at start and read-only afterwards.
struct AppConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  std::optional<std::string> main_binary_name;
  PackageInfo package;
  std::vector<WindowEntry> windows;
  SecuritySettings security;
  PermissionTable permissions;  // resolved from security.capabilities
  bool global_script_api = true;
  std::map<std::string, DeepLinkSettings> deep_link;  // keyed by the service's name
  std::optional<AppIcon> default_window_icon;
  const AssetSet* assets = nullptr;
  BuildInputs build;
};

}  // namespace veq::shell
