#pragma once

#include <glib.h>

#include <optional>
#include <string>

namespace veq::gtk {

// The token or startup id that came with the latest request to bring the program forward (a
// tray click, a second start, a link from the desktop). A window manager that prevents focus
// stealing raises the window only when the focus request carries it. Any thread.
void offer_activation_token(std::string token);
std::optional<std::string> take_activation_token();

// In a copy that hands over: the token its launcher gave it, added to the platform data that
// goes to the running copy.
void add_launcher_activation_token(GVariantBuilder* platform_data);

}  // namespace veq::gtk
