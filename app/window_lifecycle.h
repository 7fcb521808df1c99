#pragma once

#include "shell/app_handle.h"
#include "shell/window.h"

namespace veq::app {

// Closing the main window hides it in the tray while a tray exists and the window does not show
// the meeting service; otherwise the close goes through and the program ends.
void handle_window_event(shell::AppHandle app, shell::Window& window, shell::WindowEvent& event);

// Un-minimises, shows and focuses the window; every step runs and every failure is dropped.
void show_window(shell::Window& window);

// show_window on the main window, if there is one; a window that comes back showing the launcher
// warms a connection to the meeting service for the join.
void show_main_window(shell::AppHandle app);

}  // namespace veq::app
