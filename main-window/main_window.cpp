#include "main-window/main_window.h"

#include "base/identity.h"
#include "shell/local_pages.h"
#include "url/url.h"

namespace veq::main_window {

void show_window(shell::Window& window) {
  // Focus takes effect only on a visible, restored window, hence this order.
  static_cast<void>(window.unminimize());
  static_cast<void>(window.show());
  static_cast<void>(window.set_focus());
}

void show_main_window(shell::AppHandle app) {
  const auto main_window = app.window(LABEL);
  if (!main_window) return;
  show_window(*main_window);
  // The launcher's own warm connection may have been closed by the service while the window was
  // away; a join then still goes out on a connection whose handshake is done.
  const auto page = main_window->current_url();
  if (!page || !shell::is_local_asset_url(*page)) return;
  if (const auto service = url::Url::parse(VEQ_MEET_ORIGIN)) {
    static_cast<void>(main_window->warm_connection(*service));
  }
}

}  // namespace veq::main_window
