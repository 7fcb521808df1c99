#pragma once

#include <QtCore/QPointer>
#include <QtWebEngineCore/QWebEnginePage>

#include <chrono>
#include <functional>

#include "shell-linux/gio/answer_clock.h"

namespace veq::qt {

// Asks the renderer under a page, again and again, to run a trivial script, and says when it has
// left one unanswered for `after`; once for each such spell (gio::AnswerClock). Only the
// renderer's main thread runs scripts, so a page stuck in a loop never answers. The engine tells
// of a hung renderer only while it awaits an answer to input. Main thread.
class AnswerWatch {
 public:
  AnswerWatch(QWebEnginePage* page, std::chrono::milliseconds after,
              std::function<void()> on_unresponsive);

  // The renderer has ended: what was asked of it goes unanswered for good. The watch rests until
  // a page has loaded in a new one: a renderer that is still starting, on a busy machine, is not
  // a page that hangs. A page that has loaded, having answered, starts the questions afresh.
  void process_ended() { clock_.rest(); }
  // The engine may drop a question the document it went to has left behind: asked anew.
  void page_loaded() { clock_.go_on_afresh(); }

 private:
  gio::AnswerClock clock_;
};

}  // namespace veq::qt
