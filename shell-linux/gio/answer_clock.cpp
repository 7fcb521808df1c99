#include "shell-linux/gio/answer_clock.h"

#include <glib.h>

#include <algorithm>
#include <utility>

namespace veq::gio {
namespace {

// Four questions within the allowed time: the spell is seen at most a quarter late.
constexpr int QUESTIONS_PER_SPELL = 4;

}  // namespace

AnswerClock::AnswerClock(std::chrono::milliseconds after, Ping ping,
                         std::function<void()> on_unresponsive)
    : after_(after),
      interval_(std::max<std::chrono::milliseconds::rep>(after.count() / QUESTIONS_PER_SPELL, 1)),
      ping_(std::move(ping)),
      on_unresponsive_(std::move(on_unresponsive)) {
  timer_ = g_timeout_add(static_cast<guint>(interval_.count()), tick, this);
}

AnswerClock::~AnswerClock() { g_source_remove(timer_); }

void AnswerClock::drop_question() {
  ++question_->number;  // a late reply to it means nothing
  question_->open = false;
  question_->told = false;
}

void AnswerClock::rest() {
  drop_question();
  question_->resting = true;
}

void AnswerClock::go_on() { question_->resting = false; }

void AnswerClock::go_on_afresh() {
  drop_question();
  question_->resting = false;
}

int AnswerClock::tick(void* data) {
  auto& self = *static_cast<AnswerClock*>(data);
  auto& question = *self.question_;
  const auto now = std::chrono::steady_clock::now();
  // A tick this late means this process's own loop was held (a page's huge message, a busy
  // machine): the answer may be waiting behind it, so the wait counts from here.
  if (now - self.last_tick_ > 2 * self.interval_ && question.open) question.asked = now;
  self.last_tick_ = now;
  if (question.resting) return G_SOURCE_CONTINUE;
  if (!question.open) {
    self.ask();
  } else if (!question.told && now - question.asked >= self.after_) {
    question.told = true;
    // The hook may end the process, which makes the clock rest from within.
    self.on_unresponsive_();
  }
  return G_SOURCE_CONTINUE;
}

void AnswerClock::ask() {
  auto& question = *question_;
  question.number += 1;
  question.asked = std::chrono::steady_clock::now();
  question.open = true;
  // Any reply counts: the process answered.
  ping_([weak = std::weak_ptr<Question>(question_), number = question.number] {
    auto asked = weak.lock();
    if (!asked || asked->number != number) return;
    asked->open = false;
    asked->told = false;
  });
}

}  // namespace veq::gio
