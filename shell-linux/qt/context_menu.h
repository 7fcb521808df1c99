#pragma once

#include <QtCore/QPoint>
#include <QtWebEngineWidgets/QWebEngineView>

#include <optional>
#include <vector>

#include "shell/context_menu.h"
#include "url/url.h"

namespace veq::qt {

// Opens the view's context menu at `where` with what the hook keeps of the items the engine
// offers there (the editing items on a field, copy on a selection, nothing on a link, the
// history's items elsewhere, whose steps pass over the browser pages), with the hook's labels;
// nothing else of the engine's menu is ever shown.
void open_context_menu(QWebEngineView& view, const QPoint& where,
                       const shell::ContextMenuHook& hook, const std::optional<url::Url>& page,
                       const std::vector<url::Url>& browser_pages);

}  // namespace veq::qt
