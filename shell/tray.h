#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_config.h"
#include "shell/app_handle.h"

namespace veq::shell {

struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;
};

enum class MouseButton { left, right, middle };
enum class ButtonState { pressed, released };

struct TrayEvent {
  enum class Kind { click, double_click, enter, move, leave };
  Kind kind = Kind::click;
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::released;
};

// Everything the status-bar icon is made of; handlers run on the main thread.
struct TraySpec {
  std::string id;
  AppIcon icon;  // its pixels borrowed: they stay valid while the tray icon exists
  bool icon_as_template = false;
  std::string tooltip;
  std::optional<std::string> title;
  std::vector<MenuItem> menu;
  bool menu_on_left_click = false;
  std::function<void(AppHandle, const std::string& item_id)> on_menu_event;
  std::function<void(AppHandle, const TrayEvent&)> on_tray_event;
};

}  // namespace veq::shell
