#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "url/url.h"

namespace veq::shell {

// The engine's context-menu items that the program may keep; the engine performs them. Every
// other item the engine offers is never shown.
enum class MenuAction { cut, copy, paste, select_all, back, forward, reload };

struct ContextMenuItem {
  MenuAction action;
  std::string label;
};

// Given the page the menu opened on (the document the main frame committed, if any) and the
// items above that the engine offers there, in its order, answers the items to show, each with
// its label. No items: no menu.
using ContextMenuHook = std::function<std::vector<ContextMenuItem>(
    const std::optional<url::Url>& page, const std::vector<MenuAction>& offered)>;

}  // namespace veq::shell
