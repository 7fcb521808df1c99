#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "shell/setup.h"

namespace veq::gtk {

// Answers one permission request of a page whose main frame has committed `page`: capture
// devices and their list as the hook decides, everything else refused. Always answers.
void answer_permission_request(WebKitPermissionRequest* request, const shell::MediaHook& hook,
                               const std::optional<url::Url>& page);

}  // namespace veq::gtk
