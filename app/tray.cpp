/*
 * Creates the status-bar icon with its two-item menu and routes the icon's events. Menu "show" and
 * a released left click bring the main window forward, and "quit" exits with status 0. create_tray
 * stores the outcome in TrayAvailable, which the close handler reads before it hides the main
 * window.
 */
#include "app/tray.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "app/tray_available.h"
#include "main-window/main_window.h"

namespace veq::app {
namespace {

constexpr const char* TRAY_ID = "veq-meet-tray";
constexpr const char* SHOW_ITEM = "show";
constexpr const char* QUIT_ITEM = "quit";

// Plain items: enabled, no keyboard shortcut.
shell::MenuItem menu_item(std::string id, std::string text) {
  // All other fields keep their defaults.
  shell::MenuItem item;
  item.id = std::move(id);
  item.text = std::move(text);
  return item;
}

shell::TraySpec tray_spec(const shell::AppIcon& icon) {
  // The menu ids are the fixed "show" and "quit"; only the texts are Uzbek.
  return shell::TraySpec{
      .id = TRAY_ID,
      .icon = icon,
      .icon_as_template = false,
      .tooltip = "VEQ Meet",
      .title = std::nullopt,
      .menu = {menu_item(SHOW_ITEM, "Ko\u02BBrsatish"), menu_item(QUIT_ITEM, "Chiqish")},
      .menu_on_left_click = false,
      .on_menu_event = handle_tray_menu_event,
      .on_tray_event = handle_tray_event,
  };
}

}  // namespace

void create_tray(shell::SetupContext& setup) {
  auto& available = setup.handle().state<TrayAvailable>().value;
  const auto& icon = setup.config().default_window_icon;
  // Without a default window icon no tray is made, and the flag is stored false.
  if (!icon) {
    available.store(false, std::memory_order_seq_cst);
    return;
  }
  const auto created = setup.create_tray(tray_spec(*icon));
  if (!created) {
    // The reason goes to standard error, and setup goes on without a tray.
    const std::string line = "VEQ Meet: tray unavailable: " + created.error().message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
  }
  // The flag is stored in both outcomes.
  available.store(created.has_value(), std::memory_order_seq_cst);
}

void handle_tray_menu_event(shell::AppHandle app, const std::string& item_id) {
  // Any other item id is ignored.
  if (item_id == SHOW_ITEM) {
    main_window::show_main_window(std::move(app));
  } else if (item_id == QUIT_ITEM) {
    app.exit(0);
  }
}

void handle_tray_event(shell::AppHandle app, const shell::TrayEvent& event) {
  // Only the release acts, so a press and its release open the window once; other buttons and
  // kinds are ignored.
  if (event.kind == shell::TrayEvent::Kind::click && event.button == shell::MouseButton::left &&
      event.state == shell::ButtonState::released) {
    main_window::show_main_window(std::move(app));
  }
}

}  // namespace veq::app
