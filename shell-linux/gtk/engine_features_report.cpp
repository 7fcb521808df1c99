/*
 * Reads the web-process module's feature report. Any other message name, missing parameters, or
 * parameters that are not a single boolean give no result.
 */
#include "shell-linux/gtk/engine_features_report.h"

#include "shell-linux/web_process_messages.h"

namespace veq::gtk {

std::optional<shell::EngineFeatures> reported_engine_features(WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), web_process::ENGINE_FEATURES_MESSAGE) != 0) {
    return std::nullopt;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(b)"))) return std::nullopt;
  gboolean webrtc = FALSE;
  g_variant_get(parameters, "(b)", &webrtc);
  return shell::EngineFeatures{.webrtc = webrtc != FALSE};
}

}  // namespace veq::gtk
