#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "shell/window.h"
#include "url/url.h"

namespace veq::testing {

// A window of the in-memory shell: it shows an address, records every operation asked of it in
// order, and fails an operation on request.
class FakeWindow : public shell::Window {
 public:
  enum class Operation {
    unminimize,
    show,
    set_focus,
    hide,
    navigate,
    reload,
    end_page_process,
    warm_connection,
    show_notice,
    hide_notice,
    announce
  };

  FakeWindow(std::string label, std::optional<url::Url> current);

  const std::string& label() const override { return label_; }
  shell::Status unminimize() override { return record(Operation::unminimize); }
  shell::Status show() override { return record(Operation::show); }
  shell::Status set_focus() override { return record(Operation::set_focus); }
  shell::Status hide() override { return record(Operation::hide); }
  shell::Expected<url::Url> current_url() override;
  shell::Status navigate(const url::Url& target) override;
  shell::Status reload() override { return record(Operation::reload); }
  shell::Status end_page_process() override { return record(Operation::end_page_process); }
  shell::Status warm_connection(const url::Url& origin) override;
  shell::Status show_notice(shell::Notice notice) override;
  shell::Status hide_notice() override;
  shell::Status announce(const std::string& text) override;

  void set_current_url(url::Url address) { current_ = std::move(address); }
  // Reading the address fails with this text from now on.
  void fail_reading(std::string message);
  // The operation fails with this text from now on; it is still recorded.
  void fail(Operation operation, std::string message);
  // Whether a navigation that could be posted becomes the shown address, as a web view that
  // has loaded it would; on by default.
  void set_follows_navigations(bool follows) { follows_navigations_ = follows; }

  // The notice on show, if any.
  const std::optional<shell::Notice>& notice() const { return notice_; }
  // What the user does to the notice on show: its action, or its close button (which hides it).
  void press_notice_action();
  void close_notice();

  // Every operation asked for, in order, failed ones included.
  const std::vector<Operation>& operations() const { return operations_; }
  // The targets of the navigations that could be posted.
  const std::vector<url::Url>& navigations() const { return navigations_; }
  // The origins of the connections asked to be warmed.
  const std::vector<url::Url>& warmed() const { return warmed_; }
  // The texts told to screen readers, in order.
  const std::vector<std::string>& announced() const { return announced_; }

 private:
  shell::Status record(Operation operation);

  std::string label_;
  std::optional<url::Url> current_;
  std::optional<std::string> reading_failure_;
  std::map<Operation, std::string> failures_;
  bool follows_navigations_ = true;
  std::vector<Operation> operations_;
  std::vector<url::Url> navigations_;
  std::vector<url::Url> warmed_;
  std::vector<std::string> announced_;
  std::optional<shell::Notice> notice_;
};

// What a window brought forward records: un-minimised, shown, focused.
inline const std::vector<FakeWindow::Operation> BROUGHT_FORWARD = {
    FakeWindow::Operation::unminimize, FakeWindow::Operation::show,
    FakeWindow::Operation::set_focus};
// Brought forward showing the launcher, which then warms the service's connection for a join.
inline const std::vector<FakeWindow::Operation> BROUGHT_BACK_TO_THE_LAUNCHER = {
    FakeWindow::Operation::unminimize, FakeWindow::Operation::show,
    FakeWindow::Operation::set_focus, FakeWindow::Operation::warm_connection};

}  // namespace veq::testing
