#pragma once

#include <webkit2/webkit2.h>

#include "base/glib_ptr.h"
#include "shell/app_config.h"

namespace veq::gtk {

// The one web context of the program: persistent site data under the user's data folder, the
// asset scheme, and the bridge's web-process side.
glib::GObjectPtr<WebKitWebContext> create_web_context(const shell::AppConfig& config);

}  // namespace veq::gtk
