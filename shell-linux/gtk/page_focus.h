#pragma once

#include <webkit2/webkit2.h>

namespace veq::gtk {

// The keyboard focus that reaches the web view from outside it (the window opening, Tab from
// the notice bar or round the window) goes on into the page's first control, or its last one
// for Shift+Tab, as the engine's own Tab order has them; the view itself, a nameless container
// for screen readers, is never reported as a stop of the focus. Main thread only.
void lead_focus_into_page(GtkWindow* window, WebKitWebView* view);

}  // namespace veq::gtk
