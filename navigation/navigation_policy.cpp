#include "navigation/navigation_policy.h"

#include "navigation/meet_addresses.h"
#include "shell/local_pages.h"

namespace veq::navigation {

bool allow_navigation(shell::AppHandle app, const url::Url& target) {
  // The shell serves its pages on its own scheme only. It has no http(s) asset origin, so no
  // http(s) address counts as local: a local web server must not pass for the launcher.
  if (shell::is_local_asset_url(target)) return true;
  if (!is_allowed_meet_url(target)) return false;
  // The sign-in with an outside identity provider belongs in the user's browser.
  if (target.path() == "/desktop/authorize") {
    static_cast<void>(app.open_in_browser(target));
    return false;
  }
  return true;
}

shell::NewWindowResponse deny_new_window(const url::Url& /*target*/,
                                         const shell::WindowFeatures& /*features*/) {
  return shell::NewWindowResponse::deny;
}

}  // namespace veq::navigation
