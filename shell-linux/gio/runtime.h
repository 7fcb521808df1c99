#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "shell-linux/gio/screen_inhibitor.h"
#include "shell-linux/gio/ui_module.h"
#include "shell-linux/gio/worker_tasks.h"
#include "shell/app_handle.h"
#include "shell/builder.h"
#include "shell/setup.h"

namespace veq::gio {

// The deep-link service's event for pages: the list of links just opened through the scheme.
inline constexpr const char* DEEP_LINK_EVENT = "deep-link://new-url";

// Hands an application event (name, JSON payload) to a window's page.
using PageEventSink = std::function<void(const std::string& event, const std::string& payload)>;

// The running application as the Linux backend keeps it. Lives from Builder::run until exit.
class Runtime : public shell::Runtime, public std::enable_shared_from_this<Runtime> {
 public:
  Runtime(shell::AppConfig config, shell::Builder builder, UiModuleFactory make_ui);
  ~Runtime() override;

  const shell::AppConfig& config() const override { return config_; }
  shell::ManagedState& state() override { return builder_.state(); }
  std::shared_ptr<shell::Window> window(std::string_view label) override;
  shell::Status open_in_browser(const url::Url& address) override;
  void request_exit(int status) override;
  std::optional<shell::EngineFeatures> engine_features() const override;
  void keep_screen_on(const std::string& reason) override;
  void let_screen_sleep() override;
  // Keeps the engine's first answer; later ones change nothing. Any thread.
  void learn_engine_features(shell::EngineFeatures features);

  shell::AppHandle handle() { return shell::AppHandle(shared_from_this()); }
  const shell::Builder& registrations() const { return builder_; }
  GApplication* application() const { return application_; }
  void set_application(GApplication* application) { application_ = application; }
  int exit_status() const { return exit_status_; }
  // The program's work on worker threads; the process ends after it.
  WorkerTasks& workers() { return workers_; }

  // Main thread only from here on.
  shell::Status load_ui();
  UiModule& ui() { return *ui_; }
  void add_window(std::shared_ptr<shell::Window> window, PageEventSink page_events);
  void remove_window(const std::string& label);
  void dispatch_window_event(shell::Window& window, shell::WindowEvent& event);

  // Deep links: the most recent list and the listeners of later deliveries.
  void deliver_deep_links(std::vector<std::string> uris);
  std::vector<std::string> current_deep_links() const { return current_deep_links_; }
  void add_deep_link_listener(shell::DeepLinkListener listener);
  std::uint64_t next_listener_id() { return ++listener_ids_; }

  void keep_tray(std::shared_ptr<void> tray) { tray_ = std::move(tray); }

 private:
  shell::AppConfig config_;
  WorkerTasks workers_;
  shell::Builder builder_;
  UiModuleFactory make_ui_;
  GApplication* application_ = nullptr;  // owned by Builder::run
  std::unique_ptr<UiModule> ui_;
  struct WindowRecord {
    std::shared_ptr<shell::Window> window;
    PageEventSink page_events;
  };
  std::mutex windows_mutex_;
  std::map<std::string, WindowRecord, std::less<>> windows_;
  std::vector<std::string> current_deep_links_;
  std::vector<shell::DeepLinkListener> deep_link_listeners_;
  std::shared_ptr<void> tray_;
  std::unique_ptr<ScreenInhibitor> screen_;  // made on first use, over the application's bus
  mutable std::mutex features_mutex_;
  std::optional<shell::EngineFeatures> engine_features_;
  int exit_status_ = 0;
  std::uint64_t listener_ids_ = 0;
};

}  // namespace veq::gio
