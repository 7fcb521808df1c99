#pragma once

#include <memory>

#include "shell/expected.h"

namespace veq::gio {

class Runtime;

// Runs the application that the starter registered for this process with the runtime: opens
// the window system, serves links and later copies, and ends the process when the program ends.
// Returns only on a failure to start.
shell::Status run_application(const std::shared_ptr<Runtime>& runtime);

}  // namespace veq::gio
