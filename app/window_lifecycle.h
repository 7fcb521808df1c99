#pragma once

#include "shell/app_handle.h"
#include "shell/window.h"

namespace veq::app {

// Closing the main window hides it in the tray while a tray exists and the window does not show
// the meeting service; otherwise the close goes through and the program ends.
void handle_window_event(shell::AppHandle app, shell::Window& window, shell::WindowEvent& event);

}  // namespace veq::app
