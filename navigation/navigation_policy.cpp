#include "navigation/navigation_policy.h"

#include "navigation/meet_addresses.h"
#include "shell/browser_pages.h"
#include "shell/local_pages.h"

namespace veq::navigation {
namespace {

constexpr std::string_view AUTHORIZATION_PATH = "/desktop/authorize";
constexpr auto BROWSER_INTERVAL = std::chrono::seconds(1);

}  // namespace

bool allow_navigation(const url::Url& target) {
  // The shell serves its pages on its own scheme only. It has no http(s) asset origin, so no
  // http(s) address counts as local: a local web server must not pass for the launcher.
  if (shell::is_local_asset_url(target)) return true;
  return is_allowed_meet_url(target) && !shell::is_browser_page(authorization_page(), target);
}

url::Url authorization_page() { return meet_page_url(AUTHORIZATION_PATH); }

void BrowserOpener::operator()(const url::Url& target, Clock::time_point now) {
  if (last_opened_ && now - *last_opened_ < BROWSER_INTERVAL) return;
  last_opened_ = now;
  static_cast<void>(app_.open_in_browser(target));
}

shell::NewWindowResponse deny_new_window(const url::Url& /*target*/,
                                         const shell::WindowFeatures& /*features*/) {
  return shell::NewWindowResponse::deny;
}

}  // namespace veq::navigation
