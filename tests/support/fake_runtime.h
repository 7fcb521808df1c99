#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app_handle.h"
#include "tests/support/fake_window.h"

namespace veq::testing {

// The running application of the in-memory shell: a configuration, managed state, windows by
// label, and a record of browser opens and exit requests. Create it with std::make_shared.
class FakeRuntime : public shell::Runtime, public std::enable_shared_from_this<FakeRuntime> {
 public:
  const shell::AppConfig& config() const override { return config_; }
  shell::ManagedState& state() override { return state_; }
  std::shared_ptr<shell::Window> window(std::string_view label) override;
  shell::Status open_in_browser(const url::Url& address) override;
  void request_exit(int status) override { exit_requests_.push_back(status); }
  std::optional<shell::EngineFeatures> engine_features() const override { return features_; }
  void keep_screen_on(const std::string& reason) override { screen_requests_.push_back(reason); }
  void let_screen_sleep() override { screen_requests_.emplace_back(); }

  shell::AppHandle handle() { return shell::AppHandle(shared_from_this()); }
  shell::AppConfig& mutable_config() { return config_; }

  // Adds a window, or replaces the one with the same label.
  std::shared_ptr<FakeWindow> add_window(std::string label,
                                         std::optional<url::Url> current = std::nullopt);
  void remove_window(std::string_view label);

  // What the engine answered, or nothing while it has not.
  void set_engine_features(std::optional<shell::EngineFeatures> features) { features_ = features; }

  // Opening the browser fails with this text from now on; the address is still recorded.
  void fail_browser(std::string message) { browser_failure_ = std::move(message); }
  // Every address handed to the browser, failed opens included.
  const std::vector<url::Url>& browser_opens() const { return browser_opens_; }
  const std::vector<int>& exit_requests() const { return exit_requests_; }
  // What the program asked of the screen, in order: the reason to keep it on, or nothing to let
  // it sleep.
  const std::vector<std::optional<std::string>>& screen_requests() const {
    return screen_requests_;
  }

 private:
  shell::AppConfig config_;
  shell::ManagedState state_;
  std::map<std::string, std::shared_ptr<FakeWindow>, std::less<>> windows_;
  std::optional<std::string> browser_failure_;
  std::vector<url::Url> browser_opens_;
  std::vector<int> exit_requests_;
  std::vector<std::optional<std::string>> screen_requests_;
  std::optional<shell::EngineFeatures> features_;
};

}  // namespace veq::testing
