#pragma once

#include <functional>
#include <string>
#include <vector>

#include "shell/app_config.h"
#include "shell/app_handle.h"
#include "shell/commands.h"
#include "shell/managed_state.h"
#include "shell/setup.h"
#include "shell/window.h"

namespace veq::shell {

// Called in the running copy for every later copy that hands over, with that copy's argument
// list (program path first) and working directory.
using SecondInstanceCallback = std::function<void(
    AppHandle app, const std::vector<std::string>& arguments, const std::string& directory)>;

// A service of the shell, in the order the program registered it.
struct Service {
  enum class Kind { single_instance, deep_links };
  Kind kind;
  SecondInstanceCallback on_second_instance;  // single_instance only
};

using SetupHook = std::function<Status(SetupContext& app)>;
using WindowEventHandler = std::function<void(AppHandle app, Window& window, WindowEvent& event)>;

// Collects, in order, what the program registers; running it consumes it.
class Builder {
 public:
  Builder& single_instance(SecondInstanceCallback callback) {
    services_.push_back(Service{Service::Kind::single_instance, std::move(callback)});
    return *this;
  }
  Builder& deep_links() {
    services_.push_back(Service{Service::Kind::deep_links, {}});
    return *this;
  }
  template <class T, class... Args>
  Builder& manage(Args&&... args) {
    state_.emplace<T>(std::forward<Args>(args)...);
    return *this;
  }
  Builder& setup(SetupHook hook) {
    setup_ = std::move(hook);
    return *this;
  }
  Builder& on_window_event(WindowEventHandler handler) {
    window_event_handlers_.push_back(std::move(handler));
    return *this;
  }
  Builder& commands(std::vector<CommandSpec> commands) {
    commands_ = std::move(commands);
    return *this;
  }

  // Builds the application with this configuration and runs its event loop on the calling
  // thread. Returns only on a failure to build or run it; an orderly end exits the process.
  // Defined by the backend that the program is linked with.
  Status run(AppConfig config) &&;

  const std::vector<Service>& services() const { return services_; }
  ManagedState& state() { return state_; }
  const SetupHook& setup_hook() const { return setup_; }
  const std::vector<WindowEventHandler>& window_event_handlers() const {
    return window_event_handlers_;
  }
  const std::vector<CommandSpec>& command_specs() const { return commands_; }

 private:
  std::vector<Service> services_;
  ManagedState state_;
  SetupHook setup_;
  std::vector<WindowEventHandler> window_event_handlers_;
  std::vector<CommandSpec> commands_;
};

}  // namespace veq::shell
