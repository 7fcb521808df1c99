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
    static_cast<void>(window.hide_notice());
  }
}

void WindowNotices::show_problem(shell::Window& window, shell::Notice problem) {
  problem_on_show_ = true;
  // Answered or closed, the problem is over; the bar then goes with it.
  auto end = [weak = weak_from_this()] {
    if (auto self = weak.lock()) self->problem_on_show_ = false;
  };
  problem.on_action = [end, app = app_, label = window.label(),
                       action = std::move(problem.on_action)] {
    end();
    if (auto shown = app.window(label)) static_cast<void>(shown->hide_notice());
    if (action) action();
  };
  problem.on_dismiss = [end, dismiss = std::move(problem.on_dismiss)] {
    end();
    if (dismiss) dismiss();
  };
  static_cast<void>(window.show_notice(std::move(problem)));
}

}  // namespace veq::app
