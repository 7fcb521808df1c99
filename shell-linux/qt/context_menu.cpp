/*
 * Builds the web view's context menu from the engine's last context-menu request and pops it up at
 * the given point. offered_items turns that request into the items the engine would offer there,
 * each with the action it triggers and whether it can be chosen now. open_context_menu passes just
 * the item kinds to the hook and shows, in the hook's order and with its labels, only the kept
 * items that were offered. A separator goes between the history items and the others. The menu is
 * a child of the view and deletes itself once closed.
 */
#include "shell-linux/qt/context_menu.h"

#include <QtWebEngineCore/QWebEngineContextMenuRequest>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <functional>
#include <vector>

#include "shell-linux/qt/history_steps.h"

namespace veq::qt {
namespace {

// One item the engine offers: its kind, the callable a click runs, and whether it is enabled now.
struct Offered {
  shell::MenuAction action;
  std::function<void()> act;
  bool enabled;
};

std::function<void()> engine_action(QWebEngineView& view, QWebEnginePage::WebAction action) {
  // The view is held by reference, so the callable acts on whatever page the view has when the
  // item is clicked.
  return [&view, action] { view.page()->triggerAction(action); };
}

// What the engine would offer where the menu opened, in its order, and whether each item can
// be chosen now (nothing to go back to, nothing to paste).
std::vector<Offered> offered_items(QWebEngineView& view,
                                   const std::vector<url::Url>& browser_pages) {
  const QWebEngineContextMenuRequest* request = view.lastContextMenuRequest();
  std::vector<Offered> offered;
  // On a link the engine offers only what opens or copies it, none of which the program keeps.
  if (!request || !request->linkUrl().isEmpty()) return offered;
  const auto flags = request->editFlags();
  if (request->isContentEditable()) {
    using Flag = QWebEngineContextMenuRequest::EditFlag;
    offered = {{shell::MenuAction::cut, engine_action(view, QWebEnginePage::Cut),
                flags.testFlag(Flag::CanCut)},
               {shell::MenuAction::copy, engine_action(view, QWebEnginePage::Copy),
                flags.testFlag(Flag::CanCopy)},
               {shell::MenuAction::paste, engine_action(view, QWebEnginePage::Paste),
                flags.testFlag(Flag::CanPaste)},
               {shell::MenuAction::select_all, engine_action(view, QWebEnginePage::SelectAll),
                flags.testFlag(Flag::CanSelectAll)}};
  } else if (!request->selectedText().isEmpty()) {
    // A selection always has something to copy, so copy is enabled without asking the engine.
    offered = {{shell::MenuAction::copy, engine_action(view, QWebEnginePage::Copy), true}};
  } else if (request->mediaType() == QWebEngineContextMenuRequest::MediaTypeNone ||
             request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage) {
    // The history's steps pass over browser pages, as the keys do.
    const auto step = [&](HistoryDirection direction) {
      // browser_pages is captured by copy, so the step still has the list when it runs after
      // open_context_menu has returned.
      return Offered{
          direction == HistoryDirection::back ? shell::MenuAction::back
                                              : shell::MenuAction::forward,
          [&view, browser_pages, direction] { step_history(view, browser_pages, direction); },
          can_step_history(view, browser_pages, direction)};
    };
    // These three form the history group that is_history_item recognises for the separator.
    offered = {step(HistoryDirection::back),
               step(HistoryDirection::forward),
               {shell::MenuAction::reload, engine_action(view, QWebEnginePage::Reload), true}};
  }
  return offered;
}

bool is_history_item(shell::MenuAction action) {
  return action == shell::MenuAction::back || action == shell::MenuAction::forward ||
         action == shell::MenuAction::reload;
}

}  // namespace

void open_context_menu(QWebEngineView& view, const QPoint& where,
                       const shell::ContextMenuHook& hook, const std::optional<url::Url>& page,
                       const std::vector<url::Url>& browser_pages) {
  // Without a hook no menu opens at all, not even the engine's own.
  if (!hook) return;
  const auto offered = offered_items(view, browser_pages);
  std::vector<shell::MenuAction> actions;
  for (const auto& item : offered) actions.push_back(item.action);
  auto* menu = new QMenu(&view);
  // Qt deletes the menu once it closes, and the view as parent deletes any menu still open with
  // it.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  // Empty until the first item is added, so no separator comes before it.
  std::optional<bool> last_group;
  for (const auto& kept : hook(page, actions)) {
    // Only what the engine offered here: the engine's action is what makes it act.
    const auto it = std::find_if(offered.begin(), offered.end(),
                                 [&](const Offered& item) { return item.action == kept.action; });
    // Kinds the hook names that were not offered here are skipped. A kind the hook keeps twice
    // appears twice.
    if (it == offered.end()) continue;
    const bool group = is_history_item(kept.action);
    // For example, kept copy, back and reload give copy, a separator, then back and reload.
    if (last_group && *last_group != group) menu->addSeparator();
    last_group = group;
    // The ampersand is doubled so that Qt shows it and does not read it as a shortcut mark.
    QAction* action = menu->addAction(QString::fromStdString(kept.label).replace('&', "&&"));
    action->setEnabled(it->enabled);
    // The view is the connection's context, so the connection ends with the view.
    QObject::connect(action, &QAction::triggered, &view, it->act);
  }
  // When the hook kept nothing that was offered, no empty menu pops up.
  if (menu->isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(where);
}

}  // namespace veq::qt
