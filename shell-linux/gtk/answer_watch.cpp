#include "shell-linux/gtk/answer_watch.h"

#include <algorithm>
#include <utility>

#include "base/glib_ptr.h"
#include "shell-linux/web_process_messages.h"

namespace veq::gtk {
namespace {

// Four questions within the allowed time: the spell is seen at most a quarter late.
constexpr int QUESTIONS_PER_SPELL = 4;

struct PendingReply {
  std::weak_ptr<AnswerWatch::Question> question;
  std::uint64_t number;
};

void on_reply(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<PendingReply> pending(static_cast<PendingReply*>(data));
  glib::ErrorSlot error;
  // Any reply counts, the engine's "nobody handled it" included: the process answered.
  const glib::GObjectPtr<WebKitUserMessage> reply(
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  auto question = pending->question.lock();
  if (!question || question->number != pending->number) return;
  question->open = false;
  question->told = false;
}

}  // namespace

AnswerWatch::AnswerWatch(WebKitWebView* view, std::chrono::milliseconds after,
                         std::function<void()> on_unresponsive)
    : view_(view),
      after_(after),
      interval_(std::max<std::chrono::milliseconds::rep>(after.count() / QUESTIONS_PER_SPELL, 1)),
      on_unresponsive_(std::move(on_unresponsive)) {
  timer_ = g_timeout_add(static_cast<guint>(interval_.count()), tick, this);
}

AnswerWatch::~AnswerWatch() { g_source_remove(timer_); }

void AnswerWatch::process_ended() {
  ++question_->number;  // a late reply of the ended process means nothing
  question_->open = false;
  question_->told = false;
  question_->resting = true;
}

void AnswerWatch::page_committed() { question_->resting = false; }

gboolean AnswerWatch::tick(gpointer data) {
  auto& self = *static_cast<AnswerWatch*>(data);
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
    // The hook may end the process, which calls process_ended from within.
    self.on_unresponsive_();
  }
  return G_SOURCE_CONTINUE;
}

void AnswerWatch::ask() {
  auto& question = *question_;
  question.number += 1;
  question.asked = std::chrono::steady_clock::now();
  question.open = true;
  webkit_web_view_send_message_to_page(
      view_, webkit_user_message_new(web_process::PAGE_PING_MESSAGE, nullptr), nullptr, on_reply,
      new PendingReply{question_, question.number});
}

}  // namespace veq::gtk
