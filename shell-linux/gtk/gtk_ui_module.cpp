// The windowing half of the backend: GTK 3 and WebKitGTK.
#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "shell-linux/gtk/gtk_ui_module.h"

#include "base/glib_ptr.h"
#include "shell-linux/gio/no_gpu_switch.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/gio/ui_module.h"
#include "shell-linux/gtk/web_context.h"
#include "shell-linux/gtk/web_window.h"

namespace veq::gtk {

namespace {

std::string variable(const char* name) {
  const char* value = g_getenv(name);
  return value ? value : "(unset)";
}

class GtkUiModule : public gio::UiModule {
 public:
  shell::Status open_display() override {
    // GTK names the window's app (the Wayland app id, the X11 class) after the program; a
    // desktop finds the window's entry, its name and icon, by that name alone on Wayland.
    if (GApplication* application = g_application_get_default()) {
      g_set_prgname(g_application_get_application_id(application));
    }
    bool opened = false;
    {
      // Read once, here: without it GDK loaded the GL driver to sort the X server's visuals
      // for GL that nothing of the program draws with (about 4 % of the launcher's start).
      const gio::NoGpuSwitch gl_off("GDK_GL", "disable");
      opened = gtk_init_check(nullptr, nullptr);
    }
    if (opened) return {};
    // GDK asks a Wayland compositor first and an X server next: name what each was.
    return shell::Error{"cannot open display: WAYLAND_DISPLAY=" + variable("WAYLAND_DISPLAY") +
                        ", DISPLAY=" + variable("DISPLAY")};
  }

  std::unique_ptr<shell::WindowBuilder> window_builder(std::shared_ptr<gio::Runtime> runtime,
                                                       const shell::WindowEntry& entry) override {
    WebKitWebContext* context = web_context(runtime->config()).context.get();
    return std::make_unique<WebWindowBuilder>(std::move(runtime), context, entry);
  }

  shell::SiteDataStorage site_data(const shell::AppConfig& config) override {
    return web_context(config).site_data;
  }

 private:
  // One web context for every window: they share site data and the asset scheme.
  const WebContext& web_context(const shell::AppConfig& config) {
    if (!context_) context_ = create_web_context(config);
    return *context_;
  }

  std::optional<WebContext> context_;
};

}  // namespace

std::unique_ptr<gio::UiModule> make_ui_module() { return std::make_unique<GtkUiModule>(); }

}  // namespace veq::gtk
