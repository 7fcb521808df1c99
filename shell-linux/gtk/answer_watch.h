#pragma once

#include <webkit2/webkit2.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace veq::gtk {

// Asks the web process under a view, again and again, whether it still answers, and says when
// it has left a question unanswered for `after`; once for each such spell. The engine's own
// watch (the view's `is-web-process-responsive`) looks only while it awaits an answer to input
// or to a navigation, so a page that nobody touches would never be found hung. Main thread.
class AnswerWatch {
 public:
  AnswerWatch(WebKitWebView* view, std::chrono::milliseconds after,
              std::function<void()> on_unresponsive);
  ~AnswerWatch();
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

  // The process under the view has ended: what was asked of it goes unanswered for good. The
  // watch rests until a page commits in a new process: a process that is still starting, on a
  // busy machine, is not a page that hangs.
  void process_ended();
  void page_committed();

  // What the replies, which may come after the watch has gone, share with it.
  struct Question {
    std::uint64_t number = 0;
    std::chrono::steady_clock::time_point asked{};
    bool open = false;
    bool told = false;    // the hook has been told of this spell
    bool resting = true;  // from the start, until the first page commits
  };

 private:
  static gboolean tick(gpointer self);
  void ask();

  WebKitWebView* view_;
  std::chrono::milliseconds after_;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_tick_ = std::chrono::steady_clock::now();
  std::function<void()> on_unresponsive_;
  std::shared_ptr<Question> question_ = std::make_shared<Question>();
  unsigned timer_ = 0;
};

}  // namespace veq::gtk
