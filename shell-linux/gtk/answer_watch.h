#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <functional>

#include "shell-linux/gio/answer_clock.h"

namespace veq::gtk {

// Asks the web process under a view, again and again, whether it still answers, and says when
// it has left a question unanswered for `after`; once for each such spell (gio::AnswerClock).
// The engine's own watch (the view's `is-web-process-responsive`) looks only while it awaits an
// answer to input or to a navigation. Main thread.
class AnswerWatch {
 public:
  AnswerWatch(WebKitWebView* view, std::chrono::milliseconds after,
              std::function<void()> on_unresponsive);

  // The process under the view has ended: what was asked of it goes unanswered for good. The
  // watch rests until a page commits in a new process: a process that is still starting, on a
  // busy machine, is not a page that hangs.
  void process_ended() { clock_.rest(); }
  void page_committed() { clock_.go_on(); }

 private:
  gio::AnswerClock clock_;
};

}  // namespace veq::gtk
