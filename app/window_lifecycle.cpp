#include "app/window_lifecycle.h"

#include "app/tray_available.h"
#include "navigation/meet_addresses.h"
#include "shell/local_pages.h"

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
  const auto main_window = app.window("main");
  if (!main_window) return;
  show_window(*main_window);
  // The launcher's own warm connection may have been closed by the service while the window was
  // away; a join then still goes out on a connection whose handshake is done.
  const auto page = main_window->current_url();
  if (!page || !shell::is_local_asset_url(*page)) return;
  static_cast<void>(main_window->warm_connection(navigation::meet_page_url("/")));
}

}  // namespace veq::app
