#pragma once

#include <string>

#include "shell/app_handle.h"
#include "shell/setup.h"
#include "shell/tray.h"

namespace veq::app {

// Puts the status-bar icon with its "show" and "quit" menu in place and records in
// TrayAvailable whether it exists. A failure is reported once on standard error and otherwise
// tolerated: the program then runs without a tray.
void create_tray(shell::SetupContext& setup);

// "show" brings the main window forward, "quit" ends the program with status 0.
void handle_tray_menu_event(shell::AppHandle app, const std::string& item_id);

// A left click, on release, brings the main window forward; nothing else does anything.
void handle_tray_event(shell::AppHandle app, const shell::TrayEvent& event);

}  // namespace veq::app
