#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "shell-linux/gtk/browser_pages.h"
#include "shell/context_menu.h"
#include "url/url.h"

namespace veq::gtk {

// Rebuilds the engine's context menu from what the hook keeps of the items it can name, with
// the hook's labels; every other item goes. Back and forward step through the view's history as
// its keys do, passing over browser pages. Whether a menu is left to show. The view and the
// pages outlive the menu.
bool rebuild_context_menu(WebKitContextMenu* menu, const shell::ContextMenuHook& hook,
                          const std::optional<url::Url>& page, WebKitWebView* view,
                          const BrowserPages& browser_pages);

}  // namespace veq::gtk
