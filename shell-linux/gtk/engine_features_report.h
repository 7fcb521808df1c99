#pragma once

#include <webkit2/webkit2.h>

#include <optional>

#include "shell/engine_features.h"

namespace veq::gtk {

// The engine's features as the web-process module reported them, if `message` is that report.
// The module reads them from a new document's global object before any script of it ran (a page
// cannot change the answer), and nothing but the module can send the window messages.
std::optional<shell::EngineFeatures> reported_engine_features(WebKitUserMessage* message);

}  // namespace veq::gtk
