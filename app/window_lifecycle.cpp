#include "app/window_lifecycle.h"

#include "app/tray_available.h"
#include "main-window/main_window.h"
#include "navigation/meet_addresses.h"

namespace veq::app {

void handle_window_event(shell::AppHandle app, shell::Window& window, shell::WindowEvent& event) {
  if (window.label() != main_window::LABEL) return;
  if (event.kind() != shell::WindowEventKind::close_requested) return;
  if (!app.state<TrayAvailable>().value.load()) return;
  const auto main = app.window(main_window::LABEL);
  if (!main) return;
  // Only the launcher (any page but the service's) is hidden; an unreadable address closes.
  const auto current = main->current_url();
  if (!current || navigation::is_allowed_meet_url(*current)) return;
  event.prevent_close();
  static_cast<void>(main->hide());
}

}  // namespace veq::app
