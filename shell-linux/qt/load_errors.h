#pragma once

#include <QtWebEngineCore/QWebEngineLoadingInfo>

#include <optional>

#include "shell/setup.h"

namespace veq::qt {

// What a load of the main frame that did not succeed means for the program; nothing when it is
// no failure of the load (the server answered, with whatever status).
std::optional<shell::LoadError> classify_load_error(const QWebEngineLoadingInfo& info);

}  // namespace veq::qt
