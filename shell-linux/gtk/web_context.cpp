#include "shell-linux/gtk/web_context.h"

#include <utility>

#include "base/identity.h"
#include "shell-linux/gio/executable_directory.h"
#include "shell-linux/gio/no_gpu_switch.h"
#include "shell-linux/gtk/asset_scheme.h"
#include "shell-linux/gtk/downloads.h"
#include "shell-linux/gtk/memory_pressure.h"
#include "shell-linux/gtk/site_data.h"

namespace veq::gtk {

WebContext create_web_context(const shell::AppConfig& config) {
  auto site_data = create_site_data_manager(config.identifier);
  auto memory_pressure = web_process_memory_pressure();
  glib::GObjectPtr<WebKitWebContext> context;
  {
    // Read once, here: without it the engine prepared GL for a compositor no page would use
    // (about 65 ms before the web process could start).
    const gio::NoGpuSwitch compositing_off("WEBKIT_DISABLE_COMPOSITING_MODE", "1");
    context.reset(static_cast<WebKitWebContext*>(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", site_data.manager.get(),
                     "memory-pressure-settings", memory_pressure.get(), nullptr)));
  }

  // The engine loads every module in that folder, so the bridge has one of its own.
  const std::string extensions = gio::executable_directory() + "/" VEQ_WEB_EXTENSIONS_DIR;
  webkit_web_context_set_web_extensions_directory(context.get(), extensions.c_str());
  // Web processes run pages of the network; the engine confines them when asked to.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  register_asset_scheme(context.get(), config);
  handle_downloads(context.get());
  return WebContext{.context = std::move(context), .site_data = std::move(site_data.storage)};
}

}  // namespace veq::gtk
