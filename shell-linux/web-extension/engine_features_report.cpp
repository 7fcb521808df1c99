/*
 * Reports to the window, once per web process, whether the engine gives pages WebRTC, judged by
 * the fresh global object's RTCPeerConnection, as the single boolean of the engine-features
 * message.
 */
#include "shell-linux/web-extension/engine_features_report.h"

#include "base/glib_ptr.h"
#include "shell-linux/web_process_messages.h"

namespace veq::web_process {

void report_engine_features(WebKitWebPage* page, JSCContext* context) {
  // The static flag makes every later document of the process return here at once.
  static bool reported = false;
  if (reported) return;
  reported = true;
  glib::GObjectPtr<JSCValue> peer_connection(jsc_context_get_value(context, "RTCPeerConnection"));
  // An undefined or non-function value counts as no WebRTC.
  const bool webrtc = peer_connection && jsc_value_is_function(peer_connection.get());
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(ENGINE_FEATURES_MESSAGE, g_variant_new("(b)", webrtc)), nullptr,
      nullptr, nullptr);
}

}  // namespace veq::web_process
