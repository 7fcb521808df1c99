#include "shell-linux/gtk/context_menu.h"

#include <algorithm>
#include <vector>

namespace veq::gtk {
namespace {

struct StockAction {
  WebKitContextMenuAction engine;
  shell::MenuAction program;
};

constexpr StockAction STOCK_ACTIONS[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, shell::MenuAction::cut},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, shell::MenuAction::copy},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, shell::MenuAction::paste},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, shell::MenuAction::select_all},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, shell::MenuAction::back},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, shell::MenuAction::forward},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, shell::MenuAction::reload},
};

const StockAction* find_engine(WebKitContextMenuAction action) {
  for (const auto& stock : STOCK_ACTIONS) {
    if (stock.engine == action) return &stock;
  }
  return nullptr;
}

const StockAction* find_program(shell::MenuAction action) {
  for (const auto& stock : STOCK_ACTIONS) {
    if (stock.program == action) return &stock;
  }
  return nullptr;
}

// An item the engine offered, with the number of separators above it (items of different
// groups stay apart) and whether it can be chosen now (nothing to go back to, no selection).
struct Offered {
  shell::MenuAction action;
  int group;
  bool enabled;
};

bool is_enabled(WebKitContextMenuItem* item) {
  GAction* action = webkit_context_menu_item_get_gaction(item);
  return !action || g_action_get_enabled(action);
}

std::vector<Offered> offered_items(WebKitContextMenu* menu) {
  std::vector<Offered> offered;
  int group = 0;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (webkit_context_menu_item_is_separator(item)) {
      ++group;
    } else if (const auto* stock = find_engine(webkit_context_menu_item_get_stock_action(item))) {
      offered.push_back({stock->program, group, is_enabled(item)});
    }
  }
  return offered;
}

}  // namespace

bool rebuild_context_menu(WebKitContextMenu* menu, const shell::ContextMenuHook& hook,
                          const std::optional<url::Url>& page) {
  const auto offered = offered_items(menu);
  webkit_context_menu_remove_all(menu);
  if (!hook) return false;
  std::vector<shell::MenuAction> actions;
  for (const auto& item : offered) actions.push_back(item.action);
  std::optional<int> last_group;
  for (const auto& kept : hook(page, actions)) {
    // Only what the engine offered here: an item of the engine's is what makes it act.
    const auto it = std::find_if(offered.begin(), offered.end(),
                                 [&](const Offered& item) { return item.action == kept.action; });
    if (it == offered.end()) continue;
    if (last_group && *last_group != it->group) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    }
    last_group = it->group;
    WebKitContextMenuItem* item = webkit_context_menu_item_new_from_stock_action_with_label(
        find_program(kept.action)->engine, kept.label.c_str());
    if (GAction* action = webkit_context_menu_item_get_gaction(item); G_IS_SIMPLE_ACTION(action)) {
      g_simple_action_set_enabled(G_SIMPLE_ACTION(action), it->enabled);
    }
    webkit_context_menu_append(menu, item);
  }
  return webkit_context_menu_get_n_items(menu) > 0;
}

}  // namespace veq::gtk
