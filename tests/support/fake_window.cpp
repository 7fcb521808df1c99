/*
 * A scripted shell::Window for tests. Each operation appends itself to `operations_` through
 * `record`, which returns the failure set by `fail` for that operation, or success. The
 * bookkeeping for navigate, warm_connection, announce and the notice happens only after `record`
 * succeeds, so failed calls leave no trace beyond the operation log. `press_notice_action` and
 * `close_notice` play the user's side of the notice.
 */
#include "tests/support/fake_window.h"

#include <utility>

namespace veq::testing {

FakeWindow::FakeWindow(std::string label, std::optional<url::Url> current)
    : label_(std::move(label)), current_(std::move(current)) {}

shell::Expected<url::Url> FakeWindow::current_url() {
  // The reading failure is checked before the no-address case, so it also applies to a window that
  // never had an address.
  if (reading_failure_) return shell::Error{*reading_failure_};
  if (!current_) return shell::Error{"the web view has shown no address yet"};
  return *current_;
}

shell::Status FakeWindow::navigate(const url::Url& target) {
  if (auto status = record(Operation::navigate); !status) return status;
  navigations_.push_back(target);
  // A failed navigation returns above, so it neither joins `navigations_` nor moves `current_`.
  if (follows_navigations_) current_ = target;
  return {};
}

shell::Status FakeWindow::warm_connection(const url::Url& origin) {
  if (auto status = record(Operation::warm_connection); !status) return status;
  warmed_.push_back(origin);
  return {};
}

shell::Status FakeWindow::show_notice(shell::Notice notice) {
  if (auto status = record(Operation::show_notice); !status) return status;
  notice_ = std::move(notice);
  return {};
}

shell::Status FakeWindow::hide_notice() {
  if (auto status = record(Operation::hide_notice); !status) return status;
  notice_.reset();
  return {};
}

shell::Status FakeWindow::announce(const std::string& text) {
  if (auto status = record(Operation::announce); !status) return status;
  announced_.push_back(text);
  return {};
}

// Does nothing when no notice is shown or the notice has no action.
void FakeWindow::press_notice_action() {
  // A copy: the action may replace the notice while it runs.
  if (auto action = notice_ ? notice_->on_action : nullptr) action();
}

void FakeWindow::close_notice() {
  if (!notice_) return;
  // The callback is taken out and the notice cleared before it runs, so a dismiss handler sees no
  // notice and any notice it shows stays.
  auto dismiss = std::move(notice_->on_dismiss);
  notice_.reset();
  if (dismiss) dismiss();
}

void FakeWindow::fail_reading(std::string message) { reading_failure_ = std::move(message); }

void FakeWindow::fail(Operation operation, std::string message) {
  // A second call for the same operation replaces the earlier message.
  failures_[operation] = std::move(message);
}

// The operation is logged before the failure lookup, so failed calls appear in `operations_` too.
shell::Status FakeWindow::record(Operation operation) {
  operations_.push_back(operation);
  if (const auto failure = failures_.find(operation); failure != failures_.end()) {
    return shell::Error{failure->second};
  }
  return {};
}

}  // namespace veq::testing
