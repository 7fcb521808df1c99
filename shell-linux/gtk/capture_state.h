#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "shell/setup.h"
#include "shell/window.h"

namespace veq::gtk {

// Tells the hook what the view's page holds of its camera and microphone, muted or not, each
// time that changes, and that it holds neither once the engine's process under the page has
// ended. Lives as long as the view. Main thread.
void report_capture_changes(WebKitWebView* view, std::shared_ptr<shell::Window> window,
                            shell::CaptureHook hook);

}  // namespace veq::gtk
