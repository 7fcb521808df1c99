#pragma once

#include <string_view>

#include "shell/app_handle.h"
#include "shell/commands.h"
#include "shell/expected.h"
#include "shell/window.h"

namespace veq::navigation {

// The launcher page's way out of the launcher: "join" a room in the window, "browser" to open a
// room in the default browser (or, with no value, the sign-in start page in the window), and
// "account" for the account page. Works only for the main window while it does not show the
// meeting service; every failure is one text for the page to show.
shell::Status open_meet(shell::AppHandle app, shell::Window& caller, std::string_view action,
                        std::string_view value);

// open_meet as the script bridge offers it: name "open_meet", text arguments "action", "value".
shell::CommandSpec open_meet_command();

}  // namespace veq::navigation
