#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "shell/app_handle.h"
#include "shell/window.h"
#include "url/url.h"

namespace veq::navigation {

// Whether the web view may load the target: only the program's own pages and the meeting
// service, never the service's authorization page. Keeps no state.
bool allow_navigation(const url::Url& target);

// The service's authorization page, for the sign-in with an outside identity provider: it
// belongs in the user's browser, with whatever query or fragment the service gave it.
url::Url authorization_page();

// Hands the window's own navigations to the authorization page to the default browser, at most
// once a second, so a page that navigates there over and over cannot flood the desktop with
// browser windows. A failure to start the browser is ignored. Main thread only.
class BrowserOpener {
 public:
  using Clock = std::chrono::steady_clock;
  explicit BrowserOpener(shell::AppHandle app) : app_(std::move(app)) {}

  void operator()(const url::Url& target, Clock::time_point now);

 private:
  shell::AppHandle app_;
  std::optional<Clock::time_point> last_opened_;
};

// Pages may not open windows of their own: every request is refused and dropped.
shell::NewWindowResponse deny_new_window(const url::Url& target,
                                         const shell::WindowFeatures& features);

}  // namespace veq::navigation
