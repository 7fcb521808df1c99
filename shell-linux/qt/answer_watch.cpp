#include "shell-linux/qt/answer_watch.h"

#include <QtWebEngineCore/QWebEngineScript>

#include <utility>

namespace veq::qt {

// A page that has gone is neither asked nor told of.
AnswerWatch::AnswerWatch(QWebEnginePage* page, std::chrono::milliseconds after,
                         std::function<void()> on_unresponsive)
    : clock_(
          after,
          [page = QPointer<QWebEnginePage>(page)](gio::AnswerClock::Reply reply) {
            if (!page) return;
            // In a world of its own, so that no script of the page can answer for it or see it.
            page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
                                [reply = std::move(reply)](const QVariant&) { reply(); });
          },
          [page = QPointer<QWebEnginePage>(page), hook = std::move(on_unresponsive)] {
            if (page) hook();
          }) {}

}  // namespace veq::qt
