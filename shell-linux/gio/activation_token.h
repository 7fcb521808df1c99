#pragma once

#include <optional>
#include <string>

namespace veq::gio {

// The token or startup id that came with the latest request to bring the program forward (a
// tray click, a second start, a link from the desktop). A window manager that prevents focus
// stealing raises the window only when the focus request carries it. Any thread.
void offer_activation_token(std::string token);
std::optional<std::string> take_activation_token();

}  // namespace veq::gio
