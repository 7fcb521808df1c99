#include "shell-linux/web-extension/warm_connection.h"

#include "base/glib_ptr.h"
#include "shell-linux/web_process_messages.h"

namespace veq::web_process {

namespace {

// Run in a world of the module's own, so nothing the page defined takes part. The hint acts as
// it is inserted and is taken out again at once: each warm-up leaves the document as it was.
constexpr const char* PRECONNECT = R"JS((function (origin) {
  'use strict';
  const link = document.createElement('link');
  link.rel = 'preconnect';
  link.href = origin;
  (document.head || document.documentElement).appendChild(link);
  link.remove();
}))JS";

WebKitScriptWorld* module_world() {
  static WebKitScriptWorld* world = webkit_script_world_new_with_name("veq-warm-connection");
  return world;
}

}  // namespace

bool warm_connection(WebKitWebPage* page, WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), WARM_CONNECTION_MESSAGE) != 0) {
    return false;
  }
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) return true;
  // Deprecated for pages whose frames live in several processes, which this engine does not
  // make; the main frame is the one the window means.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  WebKitFrame* frame = webkit_web_page_get_main_frame(page);
  G_GNUC_END_IGNORE_DEPRECATIONS
  if (!frame) return true;
  glib::GObjectPtr<JSCContext> context(
      webkit_frame_get_js_context_for_script_world(frame, module_world()));
  glib::GObjectPtr<JSCValue> preconnect(jsc_context_evaluate(context.get(), PRECONNECT, -1));
  if (preconnect && jsc_value_is_function(preconnect.get())) {
    glib::GObjectPtr<JSCValue>(jsc_value_function_call(
        preconnect.get(), G_TYPE_STRING, g_variant_get_string(parameters, nullptr), G_TYPE_NONE));
  }
  return true;
}

}  // namespace veq::web_process
