#pragma once

#include "shell/expected.h"

namespace veq::qt {

// Whether a window system is there for Qt to open, before Qt looks: Qt itself ends the process
// with a message of its own when it finds none. A Wayland compositor counts when its socket
// (WAYLAND_DISPLAY, under XDG_RUNTIME_DIR unless absolute) takes a connection; an X server when
// DISPLAY names one, which Qt tries after Wayland.
shell::Status find_window_system();

}  // namespace veq::qt
