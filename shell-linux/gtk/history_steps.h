#pragma once

#include <webkit2/webkit2.h>

#include "shell-linux/gtk/browser_pages.h"

namespace veq::gtk {

enum class HistoryDirection { back = -1, forward = 1 };

// The entry of the view's history that a step that way goes to, passing over browser pages
// (shell::history_step); null when there is none.
WebKitBackForwardListItem* history_step_item(WebKitWebView* view, const BrowserPages& browser_pages,
                                             HistoryDirection direction);

// Takes that step, when there is one; whether there was.
bool step_history(WebKitWebView* view, const BrowserPages& browser_pages,
                  HistoryDirection direction);

}  // namespace veq::gtk
