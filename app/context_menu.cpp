/*
 * Builds the context menu for a window's page by filtering the actions the engine offers. The
 * launcher (a local asset page) keeps only the editing actions, a page of the service keeps them
 * all, and any other page gets none. label_of gives each kept action its Uzbek text, and
 * is_editing decides what the launcher keeps.
 */
#include "app/context_menu.h"

#include <string>

#include "app/window_texts.h"
#include "navigation/meet_addresses.h"
#include "shell/local_pages.h"

namespace veq::app {
namespace {

using shell::MenuAction;

std::string_view label_of(MenuAction action) {
  switch (action) {
    case MenuAction::cut:
      return MENU_CUT;
    case MenuAction::copy:
      return MENU_COPY;
    case MenuAction::paste:
      return MENU_PASTE;
    case MenuAction::select_all:
      return MENU_SELECT_ALL;
    case MenuAction::back:
      return MENU_BACK;
    case MenuAction::forward:
      return MENU_FORWARD;
    case MenuAction::reload:
      return MENU_RELOAD;
  }
  // Reached only for a value outside the named cases, which then gets an empty label.
  return {};
}

bool is_editing(MenuAction action) {
  return action == MenuAction::cut || action == MenuAction::copy || action == MenuAction::paste ||
         action == MenuAction::select_all;
}

}  // namespace

std::vector<shell::ContextMenuItem> context_menu_items(const std::optional<url::Url>& page,
                                                       const std::vector<MenuAction>& offered) {
  // With no known page there is no menu.
  if (!page) return {};
  // The launcher is recognised first, so it is never tested against the service's addresses.
  const bool launcher = shell::is_local_asset_url(*page);
  if (!launcher && !navigation::is_allowed_meet_url(*page)) return {};
  std::vector<shell::ContextMenuItem> items;
  for (const MenuAction action : offered) {
    // The launcher has no history of its own to walk or reload.
    if (launcher && !is_editing(action)) continue;
    // Items keep the engine's order; for example, back, copy and reload offered on the launcher
    // yield only copy.
    items.push_back({action, std::string(label_of(action))});
  }
  return items;
}

}  // namespace veq::app
