#pragma once

#include <QtWebEngineWidgets/QWebEngineView>

#include <optional>
#include <vector>

#include "url/url.h"

namespace veq::qt {

enum class HistoryDirection { back = -1, forward = 1 };

// Whether a step that way in the view's history has an entry to go to, passing over browser
// pages (shell::history_step).
bool can_step_history(QWebEngineView& view, const std::vector<url::Url>& browser_pages,
                      HistoryDirection direction);

// Takes that step, when there is one; the address it goes to.
std::optional<QUrl> step_history(QWebEngineView& view, const std::vector<url::Url>& browser_pages,
                                 HistoryDirection direction);

}  // namespace veq::qt
