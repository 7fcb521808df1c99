#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/app_config.h"
#include "shell/engine_features.h"
#include "shell/expected.h"
#include "shell/managed_state.h"
#include "shell/window.h"
#include "url/url.h"

namespace veq::shell {

// What a backend offers to the running program. Implemented by the Linux backend and, for tests,
// by an in-memory shell.
class Runtime {
 public:
  virtual ~Runtime() = default;
  virtual const AppConfig& config() const = 0;
  virtual ManagedState& state() = 0;
  // The window with this label, or nothing. Any thread.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  // Starts the default browser on the address and waits for its outcome.
  virtual Status open_in_browser(const url::Url& address) = 0;
  // What the web engine gives pages; nothing until the engine has answered. Any thread.
  virtual std::optional<EngineFeatures> engine_features() const = 0;
  // Ends the event loop and the process with this status. Any thread.
  virtual void request_exit(int status) = 0;
  // Asks the desktop not to blank the screen or suspend, for this reason (shown to the person),
  // until let_screen_sleep; a request already held stays as it is. The end of the program
  // releases it too. Nothing happens where the desktop offers no way. Main thread.
  virtual void keep_screen_on(const std::string& reason) = 0;
  virtual void let_screen_sleep() = 0;
};

// A cheap, copyable reference to the running application.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}

  const AppConfig& config() const { return runtime_->config(); }
  template <class T>
  T& state() const {
    return runtime_->state().get<T>();
  }
  std::shared_ptr<Window> window(std::string_view label) const { return runtime_->window(label); }
  Status open_in_browser(const url::Url& address) const {
    return runtime_->open_in_browser(address);
  }
  std::optional<EngineFeatures> engine_features() const { return runtime_->engine_features(); }
  void exit(int status) const { runtime_->request_exit(status); }
  void keep_screen_on(const std::string& reason) const { runtime_->keep_screen_on(reason); }
  void let_screen_sleep() const { runtime_->let_screen_sleep(); }

 private:
  std::shared_ptr<Runtime> runtime_;
};

}  // namespace veq::shell
