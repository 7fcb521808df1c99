#pragma once

#include <optional>
#include <vector>

#include "shell/context_menu.h"
#include "url/url.h"

namespace veq::app {

// The context menu of the window's page, in Uzbek: on the launcher only the editing items (cut,
// copy, paste, select all); on a page of the service those and back, forward and reload; on any
// other page, or none, nothing. Of those, only the items the engine offers there, in its order.
std::vector<shell::ContextMenuItem> context_menu_items(
    const std::optional<url::Url>& page, const std::vector<shell::MenuAction>& offered);

}  // namespace veq::app
