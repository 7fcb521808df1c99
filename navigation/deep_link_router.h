#pragma once

#include "shell/app_handle.h"
#include "url/url.h"

namespace veq::navigation {

// Acts on one link of the program's scheme (VEQ_LINK_SCHEME): opens a room ("meeting"), starts
// the sign-in ("signin"), brings the main window forward ("open"), or finishes a sign-in done in
// the browser ("auth"). Each decision rests on the link and on what the main web view shows at
// that moment. A link that is not accepted is dropped without a word.
void handle_deep_link(shell::AppHandle app, url::Url link);

}  // namespace veq::navigation
