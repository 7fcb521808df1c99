#pragma once

#include <QtWebEngineCore/QWebEngineProfile>

namespace veq::qt {

// Downloads ask the user. A download goes on only when the page that started it allows it
// (WebPage::allows_download); the user then chooses its file in a save dialog, and nothing is
// written before they have. Every other download is cancelled: one that no page claims, and
// one its page refuses.
void handle_downloads(QWebEngineProfile& profile);

}  // namespace veq::qt
