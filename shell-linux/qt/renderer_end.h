#pragma once

#include <QtWebEngineCore/QWebEnginePage>

#include "shell/expected.h"

namespace veq::qt {

// Ends the renderer under the page at once, as a crash would: the engine then tells the page
// renderProcessTerminated. Qt WebEngine has no call of its own for it. Main thread.
shell::Status end_renderer(QWebEnginePage& page);

}  // namespace veq::qt
