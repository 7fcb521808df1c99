#pragma once

#include <webkit2/webkit-web-extension.h>

namespace veq::web_process {

// Tells the window, the first time a document of this process gets its window object, whether
// the engine gives pages WebRTC. Read from the new global object before any script of the
// document ran, so the answer is the engine's and nothing a page defined.
void report_engine_features(WebKitWebPage* page, JSCContext* context);

}  // namespace veq::web_process
