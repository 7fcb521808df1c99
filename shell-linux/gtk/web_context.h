#pragma once

#include <webkit2/webkit2.h>

#include "base/glib_ptr.h"
#include "shell/app_config.h"
#include "shell/setup.h"

namespace veq::gtk {

struct WebContext {
  glib::GObjectPtr<WebKitWebContext> context;
  shell::SiteDataStorage site_data;
};

// The one web context of the program: site data under the user's own folders (site_data.h),
// the asset scheme, and the bridge's web-process side.
WebContext create_web_context(const shell::AppConfig& config);

}  // namespace veq::gtk
