/*
 * Rebuilds a WebKit context menu from the hook's choice. The engine's items are first read into
 * program actions with their separator group and enabled state. The menu is then cleared, and the
 * actions the hook keeps are appended in its order with its labels. Separators come back only
 * between kept items whose groups differ. Back and forward become GActions that step the view's
 * history through step_history, so entries that are browser pages are passed over.
 */
#include "shell-linux/gtk/context_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "shell-linux/gtk/history_steps.h"

namespace veq::gtk {
namespace {

struct StockAction {
  WebKitContextMenuAction engine;
  shell::MenuAction program;
};

// The stock actions the program can name, each paired with its engine action; an engine item that
// is not listed here is dropped from the menu.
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
  // An item with no GAction counts as enabled.
  return !action || g_action_get_enabled(action);
}

std::vector<Offered> offered_items(WebKitContextMenu* menu) {
  std::vector<Offered> offered;
  int group = 0;
  for (GList* entry = webkit_context_menu_get_items(menu); entry; entry = entry->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(entry->data);
    if (webkit_context_menu_item_is_separator(item)) {
      // Separators are not kept; each one raises the group number. For example, cut, copy,
      // separator, select all gives groups 0, 0, 1.
      ++group;
    } else if (const auto* stock = find_engine(webkit_context_menu_item_get_stock_action(item))) {
      offered.push_back({stock->program, group, is_enabled(item)});
    }
  }
  return offered;
}

// What a back or forward item steps with.
struct HistoryStep {
  WebKitWebView* view;
  const BrowserPages* browser_pages;
  HistoryDirection direction;
};

void on_history_step(GSimpleAction*, GVariant*, gpointer data) {
  const auto* step = static_cast<const HistoryStep*>(data);
  step_history(step->view, *step->browser_pages, step->direction);
}

// The engine's own back and forward would step onto an entry that is a browser page, and so
// open the browser; these items take the step the keys take.
WebKitContextMenuItem* history_item(shell::MenuAction action, const std::string& label,
                                    WebKitWebView* view, const BrowserPages& browser_pages) {
  const auto direction =
      action == shell::MenuAction::back ? HistoryDirection::back : HistoryDirection::forward;
  const glib::GObjectPtr<GSimpleAction> step_action(g_simple_action_new(
      direction == HistoryDirection::back ? "history-back" : "history-forward", nullptr));
  // The item is disabled when history_step_item finds no entry to step to in that direction.
  g_simple_action_set_enabled(step_action.get(),
                              history_step_item(view, browser_pages, direction) != nullptr);
  // The step data is freed with the handler. It holds the view and the pages only by pointer,
  // which is why both must outlive the menu.
  g_signal_connect_data(
      step_action.get(), "activate", G_CALLBACK(on_history_step),
      new HistoryStep{view, &browser_pages, direction},
      [](gpointer data, GClosure*) { delete static_cast<HistoryStep*>(data); }, GConnectFlags{});
  return webkit_context_menu_item_new_from_gaction(G_ACTION(step_action.get()), label.c_str(),
                                                   nullptr);
}

}  // namespace

bool rebuild_context_menu(WebKitContextMenu* menu, const shell::ContextMenuHook& hook,
                          const std::optional<url::Url>& page, WebKitWebView* view,
                          const BrowserPages& browser_pages) {
  const auto offered = offered_items(menu);
  webkit_context_menu_remove_all(menu);
  // Without a hook the menu stays empty, and false means there is nothing to show.
  if (!hook) return false;
  std::vector<shell::MenuAction> actions;
  for (const auto& item : offered) actions.push_back(item.action);
  std::optional<int> last_group;
  // Each kept action is matched to the first offered item of that action; an action the engine did
  // not offer this time is skipped.
  for (const auto& kept : hook(page, actions)) {
    // Only what the engine offered here: an item of the engine's is what makes it act.
    const auto it = std::find_if(offered.begin(), offered.end(),
                                 [&](const Offered& item) { return item.action == kept.action; });
    if (it == offered.end()) continue;
    // A separator goes only between two kept items of different groups, never first or last.
    // Dropped items therefore leave no doubled separators.
    if (last_group && *last_group != it->group) {
      webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
    }
    last_group = it->group;
    if (kept.action == shell::MenuAction::back || kept.action == shell::MenuAction::forward) {
      webkit_context_menu_append(menu, history_item(kept.action, kept.label, view, browser_pages));
      continue;
    }
    WebKitContextMenuItem* item = webkit_context_menu_item_new_from_stock_action_with_label(
        find_program(kept.action)->engine, kept.label.c_str());
    if (GAction* action = webkit_context_menu_item_get_gaction(item); G_IS_SIMPLE_ACTION(action)) {
      // The new item takes the enabled state of the engine's own item, so copy with nothing
      // selected stays disabled.
      g_simple_action_set_enabled(G_SIMPLE_ACTION(action), it->enabled);
    }
    webkit_context_menu_append(menu, item);
  }
  // A hook that keeps nothing the engine offered leaves an empty menu, and false is returned.
  return webkit_context_menu_get_n_items(menu) > 0;
}

}  // namespace veq::gtk
