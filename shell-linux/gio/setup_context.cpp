/*
 * Serves the setup hook's calls by forwarding each one to the shared Runtime and its UI module,
 * adding only checks and conversions of its own.
 */
#include "shell-linux/gio/setup_context.h"

#include "shell-linux/gio/runtime.h"
#include "shell-linux/gio/status_bar_icon.h"

namespace veq::gio {

const shell::AppConfig& SetupContext::config() const { return runtime_->config(); }

shell::AppHandle SetupContext::handle() const { return runtime_->handle(); }

shell::Expected<std::unique_ptr<shell::WindowBuilder>> SetupContext::window_builder(
    const shell::WindowEntry& entry) {
  // Refused before the UI module is reached, because the runtime keeps its windows by label.
  if (entry.label.empty()) return shell::Error{"a window needs a label"};
  return runtime_->ui().window_builder(runtime_, entry);
}

void SetupContext::on_open_urls(shell::DeepLinkListener listener) {
  runtime_->add_deep_link_listener(std::move(listener));
}

shell::Expected<std::vector<url::Url>> SetupContext::current_deep_links() {
  std::vector<url::Url> links;
  for (const auto& text : runtime_->current_deep_links()) {
    auto link = url::Url::parse(text);
    // One address that fails to parse fails the whole list, and the error names that address.
    if (!link)
      return shell::Error{"the deep-link list holds an address that does not parse: " + text};
    links.push_back(std::move(*link));
  }
  return links;
}

shell::SiteDataStorage SetupContext::site_data() {
  return runtime_->ui().site_data(runtime_->config());
}

shell::Status SetupContext::create_tray(shell::TraySpec spec) {
  // On success the runtime keeps the icon until the program ends.
  return create_status_bar_icon(*runtime_, std::move(spec));
}

}  // namespace veq::gio
