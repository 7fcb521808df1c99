#include "app/window_notices.h"

#include <utility>

#include "navigation/meet_addresses.h"

namespace veq::app {

void WindowNotices::page_shown(shell::Window& window, const url::Url& page) {
  // A page of the service on show answers the problem: it loaded after all.
  if (navigation::is_allowed_meet_url(page)) problem_on_show_ = false;
  if (problem_on_show_) return;
  if (auto notice = media_->notice_for(app_, window.label(), page)) {
    static_cast<void>(window.show_notice(std::move(*notice)));
  } else {
    show_note_or_none(window);
  }
}

void WindowNotices::show_problem(shell::Window& window, shell::Notice problem) {
  problem_on_show_ = true;
  // Answered or closed, the problem is over; the bar then shows the note, if any, or goes.
  auto end = [weak = weak_from_this(), app = app_, label = window.label()] {
    auto self = weak.lock();
    if (!self) return;
    self->problem_on_show_ = false;
    if (auto shown = app.window(label)) self->show_note_or_none(*shown);
  };
  problem.on_action = [end, action = std::move(problem.on_action)] {
    end();
    if (action) action();
  };
  problem.on_dismiss = [end, dismiss = std::move(problem.on_dismiss)] {
    end();
    if (dismiss) dismiss();
  };
  static_cast<void>(window.show_notice(std::move(problem)));
}

void WindowNotices::keep_note(shell::Window& window, shell::Notice note) {
  // Closed, the note is gone for good.
  note.on_dismiss = [weak = weak_from_this(), dismiss = std::move(note.on_dismiss)] {
    if (auto self = weak.lock()) self->note_.reset();
    if (dismiss) dismiss();
  };
  note_ = std::move(note);
  if (!problem_on_show_) show_note_or_none(window);
}

void WindowNotices::show_note_or_none(shell::Window& window) const {
  if (note_) {
    static_cast<void>(window.show_notice(*note_));
  } else {
    static_cast<void>(window.hide_notice());
  }
}

}  // namespace veq::app
