#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "url/url.h"

namespace veq::gtk {

// Draws the shell's own pages without the engine's GL compositor, and every other page with it
// where a GPU draws it. Called with the address the view is about to load first, and with each
// page it commits; an address that cannot be read counts as another page.
void draw_page(WebKitWebView* view, const std::optional<url::Url>& page);

}  // namespace veq::gtk
