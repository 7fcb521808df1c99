#include "shell-linux/qt/answer_watch.h"

#include <QtWebEngineCore/QWebEngineScript>

#include <algorithm>
#include <utility>

namespace veq::qt {
namespace {

// Four questions within the allowed time: the spell is seen at most a quarter late.
constexpr int QUESTIONS_PER_SPELL = 4;

}  // namespace

AnswerWatch::AnswerWatch(QWebEnginePage* page, std::chrono::milliseconds after,
                         std::function<void()> on_unresponsive)
    : page_(page),
      after_(after),
      interval_(std::max<std::chrono::milliseconds::rep>(after.count() / QUESTIONS_PER_SPELL, 1)),
      on_unresponsive_(std::move(on_unresponsive)) {
  QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
  timer_.start(interval_);
}

void AnswerWatch::process_ended() {
  ++question_->number;  // a late reply from the ended renderer means nothing
  question_->open = false;
  question_->told = false;
  question_->resting = true;
}

// The engine may drop a question the document it went to has left behind: asked anew.
void AnswerWatch::page_loaded() {
  ++question_->number;
  question_->open = false;
  question_->told = false;
  question_->resting = false;
}

void AnswerWatch::tick() {
  auto& question = *question_;
  const auto now = std::chrono::steady_clock::now();
  // A tick this late means this process's own loop was held (a page's huge message, a busy
  // machine): the answer may be waiting behind it, so the wait counts from here.
  if (now - last_tick_ > 2 * interval_ && question.open) question.asked = now;
  last_tick_ = now;
  if (question.resting || !page_) return;
  if (!question.open) {
    ask();
  } else if (!question.told && now - question.asked >= after_) {
    question.told = true;
    // The hook may end the renderer, which calls process_ended from within.
    on_unresponsive_();
  }
}

void AnswerWatch::ask() {
  auto& question = *question_;
  question.number += 1;
  question.asked = std::chrono::steady_clock::now();
  question.open = true;
  // In a world of its own, so that no script of the page can answer for it or see it.
  page_->runJavaScript(
      QStringLiteral("0"), QWebEngineScript::ApplicationWorld,
      [weak = std::weak_ptr<Question>(question_), number = question.number](const QVariant&) {
        auto asked = weak.lock();
        if (!asked || asked->number != number) return;
        asked->open = false;
        asked->told = false;
      });
}

}  // namespace veq::qt
