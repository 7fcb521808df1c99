#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace veq::gtk {

// Draws the shell's own pages without the engine's GL compositor, and every other page with it
// where a GPU draws it, switching as the view's committed page changes. Call before the first load,
// with its address.
void draw_by_page(WebKitWebView* view, const std::string& first_address);

}  // namespace veq::gtk
