#include "tests/support/fake_setup_context.h"

#include <utility>

#include "shell/local_pages.h"

namespace veq::testing {
namespace {

// Writes straight into the recipe that FakeSetupContext also holds, so tests see what was
// registered even if the builder is dropped without building.
class FakeWindowBuilder : public shell::WindowBuilder {
 public:
  // `build_failure` is the context's value at the moment `window_builder` was called, so a later
  // `fail_window_build` does not reach builders that already exist.
  FakeWindowBuilder(std::shared_ptr<FakeRuntime> runtime, std::shared_ptr<WindowRecipe> recipe,
                    std::optional<std::string> build_failure)
      : runtime_(std::move(runtime)),
        recipe_(std::move(recipe)),
        build_failure_(std::move(build_failure)) {}

  // Init scripts and browser pages pile up in call order, while each `on_*` hook replaces the one
  // set before it.
  void add_init_script(std::string source) override {
    recipe_->init_scripts.push_back(std::move(source));
  }
  void on_navigation(shell::NavigationHook hook) override {
    recipe_->navigation_hook = std::move(hook);
  }
  void send_to_browser(url::Url page, shell::BrowserPageHook hook) override {
    recipe_->browser_pages.emplace_back(std::move(page), std::move(hook));
  }
  void on_new_window(shell::NewWindowHook hook) override {
    recipe_->new_window_hook = std::move(hook);
  }
  void on_page_shown(shell::PageShownHook hook) override {
    recipe_->page_shown_hook = std::move(hook);
  }
  void on_media_request(shell::MediaHook hook) override { recipe_->media_hook = std::move(hook); }
  void on_download(shell::DownloadHook hook) override { recipe_->download_hook = std::move(hook); }
  void on_load_failed(shell::LoadFailedHook hook) override {
    recipe_->load_failed_hook = std::move(hook);
  }
  void on_page_lost(shell::PageLostHook hook) override {
    recipe_->page_lost_hook = std::move(hook);
  }
  void on_capture_changed(shell::CaptureHook hook) override {
    recipe_->capture_hook = std::move(hook);
  }
  void on_page_unresponsive(std::chrono::milliseconds after,
                            shell::PageUnresponsiveHook hook) override {
    recipe_->unresponsive_after = after;
    recipe_->page_unresponsive_hook = std::move(hook);
  }
  void on_context_menu(shell::ContextMenuHook hook) override {
    recipe_->context_menu_hook = std::move(hook);
  }

  // With a failure set, nothing is added to the runtime and `built` stays false.
  shell::Expected<std::shared_ptr<shell::Window>> build() override {
    if (build_failure_) return shell::Error{*build_failure_};
    std::string start(shell::ASSET_SCHEME);
    start.append("://").append(shell::ASSET_HOST).append("/").append(recipe_->entry.start_page);
    // Set only on the success path, and before the window joins the runtime; each successful call
    // adds another window.
    recipe_->built = true;
    return std::shared_ptr<shell::Window>(
        runtime_->add_window(recipe_->entry.label, url::Url::parse(start)));
  }

 private:
  std::shared_ptr<FakeRuntime> runtime_;
  std::shared_ptr<WindowRecipe> recipe_;
  std::optional<std::string> build_failure_;
};

}  // namespace

FakeSetupContext::FakeSetupContext(std::shared_ptr<FakeRuntime> runtime)
    : runtime_(std::move(runtime)) {}

shell::Expected<std::unique_ptr<shell::WindowBuilder>> FakeSetupContext::window_builder(
    const shell::WindowEntry& entry) {
  // The call is logged even when it then fails, and a failed call leaves no recipe behind.
  calls_.emplace_back("window_builder");
  if (builder_failure_) return shell::Error{*builder_failure_};
  auto recipe = std::make_shared<WindowRecipe>();
  recipe->entry = entry;
  recipes_.push_back(recipe);
  return std::unique_ptr<shell::WindowBuilder>(
      std::make_unique<FakeWindowBuilder>(runtime_, std::move(recipe), build_failure_));
}

void FakeSetupContext::on_open_urls(shell::DeepLinkListener listener) {
  calls_.emplace_back("on_open_urls");
  listeners_.push_back(std::move(listener));
}

shell::Expected<std::vector<url::Url>> FakeSetupContext::current_deep_links() {
  calls_.emplace_back("current_deep_links");
  // A set failure wins over any links given by `set_current_deep_links`.
  if (links_failure_) return shell::Error{*links_failure_};
  return current_links_;
}

shell::Status FakeSetupContext::create_tray(shell::TraySpec spec) {
  calls_.emplace_back("create_tray");
  // Stored before the failure check, so a failed request still reaches `tray_requests_`.
  tray_requests_.push_back(std::move(spec));
  if (tray_failure_) return shell::Error{*tray_failure_};
  return {};
}

shell::SiteDataStorage FakeSetupContext::site_data() {
  calls_.emplace_back("site_data");
  return site_data_;
}

// Listeners run one after another in the order `on_open_urls` registered them, each given the same
// list.
void FakeSetupContext::deliver_urls(const std::vector<url::Url>& urls) const {
  for (const auto& listener : listeners_) listener(urls);
}

}  // namespace veq::testing
