#include "shell-linux/gtk/drawing_policy.h"

#include "shell-linux/gio/gpu_render_node.h"
#include "shell/local_pages.h"

namespace veq::gtk {

namespace {

// The launcher is two images and a form: without the compositor it paints sooner and its web
// process holds no GL context or compositor buffers. A meeting's video wants the compositor
// where a GPU draws it; where GL is drawn in software the compositor costs the video about
// twice the CPU of drawing without it.
WebKitHardwareAccelerationPolicy policy_for(const std::optional<url::Url>& page) {
  if (page && shell::is_local_asset_url(*page)) return WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  return gio::has_gpu_render_node() ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                    : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
}

}  // namespace

void draw_page(WebKitWebView* view, const std::optional<url::Url>& page) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  const auto wanted = policy_for(page);
  if (webkit_settings_get_hardware_acceleration_policy(settings) != wanted)
    webkit_settings_set_hardware_acceleration_policy(settings, wanted);
}

}  // namespace veq::gtk
