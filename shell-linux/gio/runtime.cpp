/*
 * Keeps the running application's shared state: windows by label, deep links, engine features and
 * the screen inhibitor. Commands handed to the builder are wrapped so that their worker runs are
 * counted. Window lookups and feature queries lock their own mutexes, while the UI, window events
 * and deep links belong to the main thread. An exit is posted to the main loop, which quits the
 * GApplication.
 */
#include "shell-linux/gio/runtime.h"

#include "shell-linux/gio/bridge_json.h"
#include "shell-linux/gio/default_browser.h"
#include "shell-linux/gio/main_thread.h"

namespace veq::gio {

Runtime::Runtime(shell::AppConfig config, shell::Builder builder, UiModuleFactory make_ui)
    : config_(std::move(config)), builder_(std::move(builder)), make_ui_(std::move(make_ui)) {
  // Commands run on worker threads: each run is counted, so the process ends after it.
  auto commands = builder_.command_specs();
  // Each spec's run is replaced by one that refuses to start once finish_all has begun.
  for (auto& command : commands) command = workers_.counted(std::move(command));
  builder_.commands(std::move(commands));
}

Runtime::~Runtime() = default;

std::shared_ptr<shell::Window> Runtime::window(std::string_view label) {
  std::lock_guard lock(windows_mutex_);
  auto it = windows_.find(label);
  if (it == windows_.end()) return nullptr;
  return it->second.window;
}

shell::Status Runtime::open_in_browser(const url::Url& address) {
  return open_in_default_browser(address.href());
}

void Runtime::request_exit(int status) {
  // The posted task holds a shared reference, so the runtime stays alive until the task runs on
  // the main thread.
  post_to_main([self = shared_from_this(), status] {
    self->exit_status_ = status;
    g_application_quit(self->application_);
  });
}

void Runtime::keep_screen_on(const std::string& reason) {
  if (!screen_) {
    // Made on first use; without a bus connection the inhibitor asks nothing.
    screen_ = std::make_unique<ScreenInhibitor>(g_application_get_dbus_connection(application_),
                                                config_.identifier);
  }
  screen_->inhibit(reason);
}

void Runtime::let_screen_sleep() {
  if (screen_) screen_->release();
}

std::optional<shell::EngineFeatures> Runtime::engine_features() const {
  std::lock_guard lock(features_mutex_);
  return engine_features_;
}

void Runtime::learn_engine_features(shell::EngineFeatures features) {
  std::lock_guard lock(features_mutex_);
  // The first answer wins: a later report does not overwrite it.
  if (!engine_features_) engine_features_ = features;
}

shell::Status Runtime::load_ui() {
  ui_ = make_ui_();
  return ui_->open_display();
}

void Runtime::add_window(std::shared_ptr<shell::Window> window, PageEventSink page_events) {
  std::lock_guard lock(windows_mutex_);
  const std::string label = window->label();
  // A window whose label is already present replaces the earlier record.
  windows_[label] = WindowRecord{std::move(window), std::move(page_events)};
}

void Runtime::remove_window(const std::string& label) {
  std::lock_guard lock(windows_mutex_);
  windows_.erase(label);
}

void Runtime::dispatch_window_event(shell::Window& window, shell::WindowEvent& event) {
  for (const auto& handler : builder_.window_event_handlers()) handler(handle(), window, event);
}

void Runtime::deliver_deep_links(std::vector<std::string> uris) {
  std::vector<url::Url> parsed;
  for (const auto& uri : uris) {
    auto link = url::Url::parse(uri);
    if (!link) return;  // a delivery that is not a list of URLs is dropped whole
    parsed.push_back(std::move(*link));
  }
  const std::string payload = json_string_array(uris);
  // Stored only after every URI has parsed, so this list never holds one that fails.
  current_deep_links_ = std::move(uris);
  for (const auto& listener : deep_link_listeners_) listener(parsed);
  // Pages that subscribed hear of the links too, after the program has acted on them.
  std::vector<PageEventSink> sinks;
  {
    std::lock_guard lock(windows_mutex_);
    // The sinks are copied under the lock and called after it is released, so a sink that adds or
    // removes a window does not block on the mutex it needs.
    for (const auto& [label, record] : windows_) sinks.push_back(record.page_events);
  }
  for (const auto& sink : sinks) sink(DEEP_LINK_EVENT, payload);
}

void Runtime::add_deep_link_listener(shell::DeepLinkListener listener) {
  deep_link_listeners_.push_back(std::move(listener));
}

}  // namespace veq::gio
