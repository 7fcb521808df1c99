#pragma once

#include <QtWebEngineCore/QWebEnginePage>

#include <optional>

#include "shell/setup.h"
#include "url/url.h"

namespace veq::qt {

// Answers one permission request of a page whose main frame has committed `page`: the camera
// and the microphone as the hook decides, for the committed document's own origin only (a
// frame of another origin is refused); screen capture as the hook decides; everything else
// refused. Always answers.
void answer_feature_request(QWebEnginePage& web_page, const QUrl& origin,
                            QWebEnginePage::Feature feature, const shell::MediaHook& hook,
                            const std::optional<url::Url>& page);

}  // namespace veq::qt
