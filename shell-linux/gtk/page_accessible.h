#pragma once

#include <webkit2/webkit2.h>

namespace veq::gtk {

// The web view as screen readers meet it when it takes the keyboard focus (the window opens, a
// menu or the notice bar closes): the engine's own accessible for it, under which the page's
// document hangs, has no name and no state but focused, and is announced as "grayed". It gets
// the page's title as its name and the states of a working control. Main thread only.
void expose_page_accessible(WebKitWebView* view);

}  // namespace veq::gtk
