/*
 * In-memory Runtime for shell tests: windows are kept in a map keyed by label, browser opens are
 * recorded and can be made to fail, and add_window and remove_window change the window set between
 * calls.
 */
#include "tests/support/fake_runtime.h"

#include <utility>

namespace veq::testing {

std::shared_ptr<shell::Window> FakeRuntime::window(std::string_view label) {
  // The map's transparent comparator looks up a string_view without building a string.
  const auto found = windows_.find(label);
  if (found == windows_.end()) return nullptr;
  return found->second;
}

shell::Status FakeRuntime::open_in_browser(const url::Url& address) {
  browser_opens_.push_back(address);
  // The address is recorded before the failure check, so failed opens are listed too.
  if (browser_failure_) return shell::Error{*browser_failure_};
  return {};
}

std::shared_ptr<FakeWindow> FakeRuntime::add_window(std::string label,
                                                    std::optional<url::Url> current) {
  auto window = std::make_shared<FakeWindow>(label, std::move(current));
  // A window with the same label is replaced.
  windows_.insert_or_assign(std::move(label), window);
  return window;
}

void FakeRuntime::remove_window(std::string_view label) {
  // Unknown labels are ignored.
  if (const auto found = windows_.find(label); found != windows_.end()) windows_.erase(found);
}

}  // namespace veq::testing
