#include "shell-gtk/ui/engine_probe.h"

#include <memory>
#include <utility>

#include "shell-gtk/glib_ptr.h"

namespace veq::gtk {
namespace {

// A world no page script runs in; the engine makes it on first use, per document.
constexpr const char* kProbeWorld = "veq-engine-probe";
constexpr const char* kProbeScript = "typeof RTCPeerConnection === 'function'";

using Answer = std::function<void(shell::EngineFeatures)>;

void on_evaluated(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
  ErrorSlot error;
  GObjectPtr<JSCValue> value(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  // No document, or a document going away: no answer this time.
  if (!value || !jsc_value_is_boolean(value.get())) return;
  (*answer)(shell::EngineFeatures{.webrtc = jsc_value_to_boolean(value.get()) != FALSE});
}

}  // namespace

void probe_engine_features(WebKitWebView* view, Answer answer) {
  webkit_web_view_evaluate_javascript(view, kProbeScript, -1, kProbeWorld, nullptr, nullptr,
                                      on_evaluated, new Answer(std::move(answer)));
}

}  // namespace veq::gtk
