#pragma once

#include <webkit2/webkit2.h>

#include "shell/app_config.h"

namespace veq::gtk {

// Serves the compiled-in pages on the application's own origin, with the page policy on HTML.
void register_asset_scheme(WebKitWebContext* context, const shell::AppConfig& config);

}  // namespace veq::gtk
