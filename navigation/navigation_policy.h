#pragma once

#include "shell/app_handle.h"
#include "shell/window.h"
#include "url/url.h"

namespace veq::navigation {

// Whether the web view may load the target: only the program's own pages and the meeting
// service. The service's authorization page is handed to the default browser instead of being
// loaded. Takes the application handle for that browser opener only; it keeps no state.
bool allow_navigation(shell::AppHandle app, const url::Url& target);

// Pages may not open windows of their own: every request is refused and dropped.
shell::NewWindowResponse deny_new_window(const url::Url& target,
                                         const shell::WindowFeatures& features);

}  // namespace veq::navigation
