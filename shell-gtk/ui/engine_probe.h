#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "shell/engine_features.h"

namespace veq::gtk {

// Asks the engine which features it gives pages, by looking at the global object of a script
// world of the program's own on the view's current document. That world shares the document
// but not the page's scripts: its globals are the engine's, whatever the page defined, so a
// page cannot change the answer. `answer` runs on the main thread, and only if the engine
// answered.
void probe_engine_features(WebKitWebView* view, std::function<void(shell::EngineFeatures)> answer);

}  // namespace veq::gtk
