#include "app/window_lifecycle.h"

#include "app/tray_available.h"
#include "navigation/meet_addresses.h"

namespace veq::app {

void handle_window_event(shell::AppHandle app, shell::Window& window, shell::WindowEvent& event) {
  if (window.label() != "main") return;
  if (event.kind() != shell::WindowEventKind::close_requested) return;
  if (!app.state<TrayAvailable>().value.load()) return;
  const auto main_window = app.window("main");
  if (!main_window) return;
  // Only the launcher (any page but the service's) is hidden; an unreadable address closes.
  const auto current = main_window->current_url();
  if (!current || navigation::is_allowed_meet_url(*current)) return;
  event.prevent_close();
  static_cast<void>(main_window->hide());
}

void show_window(shell::Window& window) {
  // Focus takes effect only on a visible, restored window, hence this order.
  static_cast<void>(window.unminimize());
  static_cast<void>(window.show());
  static_cast<void>(window.set_focus());
}

void show_main_window(shell::AppHandle app) {
  if (const auto main_window = app.window("main")) show_window(*main_window);
}

}  // namespace veq::app
