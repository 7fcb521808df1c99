#pragma once

#include "shell/expected.h"
#include "shell/setup.h"

namespace veq::app {

// Makes the main window, hooks the deep links up and puts the icon in the status bar. Runs
// once, on the main thread, when the window system is ready.
shell::Status setup_app(shell::SetupContext& app);

}  // namespace veq::app
