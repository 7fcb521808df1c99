#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "shell/setup.h"
#include "tests/support/fake_runtime.h"

namespace veq::testing {

// What the setup code put into one window builder of the in-memory shell.
struct WindowRecipe {
  shell::WindowEntry entry;
  std::vector<std::string> init_scripts;
  shell::NavigationHook navigation_hook;
  shell::NewWindowHook new_window_hook;
  std::vector<std::pair<url::Url, shell::BrowserPageHook>> browser_pages;
  shell::PageShownHook page_shown_hook;
  shell::MediaHook media_hook;
  shell::DownloadHook download_hook;
  shell::LoadFailedHook load_failed_hook;
  shell::PageLostHook page_lost_hook;
  shell::CaptureHook capture_hook;
  std::chrono::milliseconds unresponsive_after{};
  shell::PageUnresponsiveHook page_unresponsive_hook;
  shell::ContextMenuHook context_menu_hook;
  bool built = false;
};

// The application while its setup hook runs, over a FakeRuntime: built windows join the
// runtime at the start page on the asset origin, deep-link listeners and the tray are
// recorded, and each step can be made to fail.
class FakeSetupContext : public shell::SetupContext {
 public:
  explicit FakeSetupContext(std::shared_ptr<FakeRuntime> runtime);

  const shell::AppConfig& config() const override { return runtime_->config(); }
  shell::AppHandle handle() const override { return runtime_->handle(); }
  shell::Expected<std::unique_ptr<shell::WindowBuilder>> window_builder(
      const shell::WindowEntry& entry) override;
  void on_open_urls(shell::DeepLinkListener listener) override;
  shell::Expected<std::vector<url::Url>> current_deep_links() override;
  shell::Status create_tray(shell::TraySpec spec) override;
  shell::SiteDataStorage site_data() override;

  // Hands one delivery of opened URLs to every listener registered so far.
  void deliver_urls(const std::vector<url::Url>& urls) const;
  void set_current_deep_links(std::vector<url::Url> urls) { current_links_ = std::move(urls); }
  void set_site_data(shell::SiteDataStorage storage) { site_data_ = std::move(storage); }

  void fail_window_builder(std::string message) { builder_failure_ = std::move(message); }
  void fail_window_build(std::string message) { build_failure_ = std::move(message); }
  void fail_current_deep_links(std::string message) { links_failure_ = std::move(message); }
  // Creating the tray fails with this text; the request is still recorded.
  void fail_tray(std::string message) { tray_failure_ = std::move(message); }

  // The setup operations asked for, by name ("window_builder", "on_open_urls",
  // "current_deep_links", "create_tray", "site_data"), in order.
  const std::vector<std::string>& calls() const { return calls_; }
  const std::vector<std::shared_ptr<WindowRecipe>>& window_recipes() const { return recipes_; }
  // Every tray that the setup code asked for, failed ones included.
  const std::vector<shell::TraySpec>& tray_requests() const { return tray_requests_; }

 private:
  std::shared_ptr<FakeRuntime> runtime_;
  std::vector<std::string> calls_;
  std::vector<std::shared_ptr<WindowRecipe>> recipes_;
  std::vector<shell::DeepLinkListener> listeners_;
  std::vector<url::Url> current_links_;
  std::vector<shell::TraySpec> tray_requests_;
  shell::SiteDataStorage site_data_;
  std::optional<std::string> builder_failure_, build_failure_, links_failure_, tray_failure_;
};

}  // namespace veq::testing
