// Entry of the window module: GTK 3 and WebKitGTK, loaded by the first copy only.
#include <gtk/gtk.h>

#include <string>

#include "shell-gtk/glib_ptr.h"
#include "shell-gtk/runtime.h"
#include "shell-gtk/ui/gpu_render_node.h"
#include "shell-gtk/ui/web_context.h"
#include "shell-gtk/ui/web_window.h"
#include "shell-gtk/ui_module.h"

namespace veq::gtk {

namespace {

std::string variable(const char* name) {
  const char* value = g_getenv(name);
  return value ? value : "(unset)";
}

// Without a GPU, GL is drawn in software and nothing of the program draws with GTK's own GL:
// GDK is told so and then does not load the GL driver to sort the X server's visuals at start,
// which takes the launcher's first paint about 4 % longer. The setting is GDK's own variable,
// set only for the call (before the window system exists, with no thread of ours running) and
// never passed on to programs started later; a user's own value is left alone.
bool init_gtk() {
  const bool without_gl = !has_gpu_render_node() && !g_getenv("GDK_GL");
  if (without_gl) g_setenv("GDK_GL", "disable", TRUE);
  const bool opened = gtk_init_check(nullptr, nullptr);
  if (without_gl) g_unsetenv("GDK_GL");
  return opened;
}

class GtkUiModule : public UiModule {
 public:
  shell::Status open_display() override {
    // GTK names the window's app (the Wayland app id, the X11 class) after the program; a
    // desktop finds the window's entry, its name and icon, by that name alone on Wayland.
    if (GApplication* application = g_application_get_default()) {
      g_set_prgname(g_application_get_application_id(application));
    }
    if (init_gtk()) return {};
    // GDK asks a Wayland compositor first and an X server next: name what each was.
    return shell::Error{"cannot open display: WAYLAND_DISPLAY=" + variable("WAYLAND_DISPLAY") +
                        ", DISPLAY=" + variable("DISPLAY")};
  }

  std::unique_ptr<shell::WindowBuilder> window_builder(std::shared_ptr<GtkRuntime> runtime,
                                                       const shell::WindowEntry& entry) override {
    // One web context for every window: they share site data and the asset scheme.
    if (!context_) context_ = create_web_context(runtime->config());
    return std::make_unique<WebWindowBuilder>(std::move(runtime), context_.get(), entry);
  }

 private:
  GObjectPtr<WebKitWebContext> context_;
};

}  // namespace

}  // namespace veq::gtk

extern "C" __attribute__((visibility("default"))) veq::gtk::UiModule* veq_create_ui_module() {
  return new veq::gtk::GtkUiModule();
}
