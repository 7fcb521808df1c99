#pragma once

#include <string_view>

#include "shell/app_handle.h"
#include "shell/window.h"

namespace veq::main_window {

// The label of the program's one window, by which every handler finds it.
inline constexpr std::string_view LABEL = "main";

// Un-minimises, shows and focuses the window; every step runs and every failure is dropped.
void show_window(shell::Window& window);

// show_window on the main window, if there is one; a window that comes back showing the launcher
// warms a connection to the meeting service for the join.
void show_main_window(shell::AppHandle app);

}  // namespace veq::main_window
