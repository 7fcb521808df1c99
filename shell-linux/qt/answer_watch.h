#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWebEngineCore/QWebEnginePage>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace veq::qt {

// Asks the renderer under a page, again and again, to run a trivial script, and says when it has
// left one unanswered for `after`; once for each such spell. Only the renderer's main thread runs
// scripts, so a page stuck in a loop never answers. The engine tells of a hung renderer only
// while it awaits an answer to input, so a page nobody touches would never be found hung.
// Main thread.
class AnswerWatch {
 public:
  AnswerWatch(QWebEnginePage* page, std::chrono::milliseconds after,
              std::function<void()> on_unresponsive);
  AnswerWatch(const AnswerWatch&) = delete;
  AnswerWatch& operator=(const AnswerWatch&) = delete;

  // The renderer has ended: what was asked of it goes unanswered for good. The watch rests until
  // a page has loaded in a new one: a renderer that is still starting, on a busy machine, is not
  // a page that hangs. A page that has loaded, having answered, starts the questions afresh.
  void process_ended();
  void page_loaded();

  // What the replies, which may come after the watch has gone, share with it.
  struct Question {
    std::uint64_t number = 0;
    std::chrono::steady_clock::time_point asked{};
    bool open = false;
    bool told = false;    // the hook has been told of this spell
    bool resting = true;  // from the start, until the first page has loaded
  };

 private:
  void tick();
  void ask();

  QPointer<QWebEnginePage> page_;
  std::chrono::milliseconds after_;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_tick_ = std::chrono::steady_clock::now();
  std::function<void()> on_unresponsive_;
  std::shared_ptr<Question> question_ = std::make_shared<Question>();
  QTimer timer_;
};

}  // namespace veq::qt
