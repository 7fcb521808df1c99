#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace veq::gio {

// The clock of a watch on the engine's process under a page: asks it, again and again through
// the engine's own ping, whether it still answers, and says when it has left a question
// unanswered for `after`; once for each such spell. The engines tell of a hung page only while
// they await an answer to input, so a page that nobody touches would never be found hung.
// Main thread.
class AnswerClock {
 public:
  // Closes the question it was handed with; may come after the clock has gone. Main thread.
  using Reply = std::function<void()>;
  // Sends the engine's process one question, and calls the reply once it has answered.
  using Ping = std::function<void(Reply reply)>;

  AnswerClock(std::chrono::milliseconds after, Ping ping, std::function<void()> on_unresponsive);
  ~AnswerClock();
  AnswerClock(const AnswerClock&) = delete;
  AnswerClock& operator=(const AnswerClock&) = delete;

  // The process has ended: what was asked of it goes unanswered for good. The clock rests until
  // told to go on: a process that is still starting, on a busy machine, is not a page that hangs.
  void rest();
  // Asks again from the next tick, awaiting what is still asked.
  void go_on();
  // Asks again from the next tick, afresh: what is still asked is dropped.
  void go_on_afresh();

 private:
  // What the replies share with the clock.
  struct Question {
    std::uint64_t number = 0;
    std::chrono::steady_clock::time_point asked{};
    bool open = false;
    bool told = false;    // the hook has been told of this spell
    bool resting = true;  // from the start, until told to go on
  };

  static int tick(void* self);
  void ask();
  void drop_question();

  std::chrono::milliseconds after_;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_tick_ = std::chrono::steady_clock::now();
  Ping ping_;
  std::function<void()> on_unresponsive_;
  std::shared_ptr<Question> question_ = std::make_shared<Question>();
  unsigned timer_ = 0;
};

}  // namespace veq::gio
