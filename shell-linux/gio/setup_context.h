/*
 * Gives the setup hook the application through one shared Runtime, to which every call is
 * forwarded; holding it shared keeps the runtime alive for as long as the context lives.
 */
#pragma once

#include <memory>

#include "shell/setup.h"

namespace veq::gio {

class Runtime;

// The application as the setup hook sees it.
class SetupContext : public shell::SetupContext {
 public:
  explicit SetupContext(std::shared_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {}

  const shell::AppConfig& config() const override;
  shell::AppHandle handle() const override;
  shell::Expected<std::unique_ptr<shell::WindowBuilder>> window_builder(
      const shell::WindowEntry& entry) override;
  void on_open_urls(shell::DeepLinkListener listener) override;
  shell::Expected<std::vector<url::Url>> current_deep_links() override;
  shell::Status create_tray(shell::TraySpec spec) override;
  shell::SiteDataStorage site_data() override;

 private:
  std::shared_ptr<Runtime> runtime_;
};

}  // namespace veq::gio
