#include "shell-linux/qt/context_menu.h"

#include <QtWebEngineCore/QWebEngineContextMenuRequest>
#include <QtWebEngineCore/QWebEngineHistory>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <vector>

namespace veq::qt {
namespace {

struct Offered {
  shell::MenuAction action;
  QWebEnginePage::WebAction engine;
  bool enabled;
};

// What the engine would offer where the menu opened, in its order, and whether each item can
// be chosen now (nothing to go back to, nothing to paste).
std::vector<Offered> offered_items(QWebEngineView& view) {
  const QWebEngineContextMenuRequest* request = view.lastContextMenuRequest();
  std::vector<Offered> offered;
  if (!request) return offered;
  const auto flags = request->editFlags();
  if (request->isContentEditable()) {
    using Flag = QWebEngineContextMenuRequest::EditFlag;
    offered = {{shell::MenuAction::cut, QWebEnginePage::Cut, flags.testFlag(Flag::CanCut)},
               {shell::MenuAction::copy, QWebEnginePage::Copy, flags.testFlag(Flag::CanCopy)},
               {shell::MenuAction::paste, QWebEnginePage::Paste, flags.testFlag(Flag::CanPaste)},
               {shell::MenuAction::select_all, QWebEnginePage::SelectAll,
                flags.testFlag(Flag::CanSelectAll)}};
  } else if (!request->selectedText().isEmpty()) {
    offered = {{shell::MenuAction::copy, QWebEnginePage::Copy, true}};
  } else if (request->mediaType() == QWebEngineContextMenuRequest::MediaTypeNone ||
             request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage) {
    QWebEngineHistory* history = view.history();
    offered = {{shell::MenuAction::back, QWebEnginePage::Back, history->canGoBack()},
               {shell::MenuAction::forward, QWebEnginePage::Forward, history->canGoForward()},
               {shell::MenuAction::reload, QWebEnginePage::Reload, true}};
  }
  return offered;
}

bool is_history_item(shell::MenuAction action) {
  return action == shell::MenuAction::back || action == shell::MenuAction::forward ||
         action == shell::MenuAction::reload;
}

}  // namespace

void open_context_menu(QWebEngineView& view, const QPoint& where,
                       const shell::ContextMenuHook& hook, const std::optional<url::Url>& page) {
  if (!hook) return;
  const auto offered = offered_items(view);
  std::vector<shell::MenuAction> actions;
  for (const auto& item : offered) actions.push_back(item.action);
  auto* menu = new QMenu(&view);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  std::optional<bool> last_group;
  for (const auto& kept : hook(page, actions)) {
    // Only what the engine offered here: the engine's action is what makes it act.
    const auto it = std::find_if(offered.begin(), offered.end(),
                                 [&](const Offered& item) { return item.action == kept.action; });
    if (it == offered.end()) continue;
    const bool group = is_history_item(kept.action);
    if (last_group && *last_group != group) menu->addSeparator();
    last_group = group;
    QAction* action = menu->addAction(QString::fromStdString(kept.label).replace('&', "&&"));
    action->setEnabled(it->enabled);
    QObject::connect(action, &QAction::triggered, &view,
                     [&view, engine = it->engine] { view.page()->triggerAction(engine); });
  }
  if (menu->isEmpty()) {
    delete menu;
    return;
  }
  menu->popup(where);
}

}  // namespace veq::qt
