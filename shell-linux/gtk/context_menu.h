#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "shell/context_menu.h"
#include "url/url.h"

namespace veq::gtk {

// Rebuilds the engine's context menu from what the hook keeps of the items it can name, with
// the hook's labels; every other item goes. Whether a menu is left to show.
bool rebuild_context_menu(WebKitContextMenu* menu, const shell::ContextMenuHook& hook,
                          const std::optional<url::Url>& page);

}  // namespace veq::gtk
