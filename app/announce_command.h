#pragma once

#include <string_view>

#include "shell/commands.h"
#include "shell/expected.h"
#include "shell/window.h"

namespace veq::app {

// The launcher's way to have a message spoken where the engine keeps it silent: the text goes
// to the window's screen readers as it is. Only for the main window while it does not show the
// meeting service, as the join command; an empty text is refused, there is nothing to say.
shell::Status announce(shell::Window& caller, std::string_view text);

// announce as the script bridge offers it: name "announce", text argument "text".
shell::CommandSpec announce_command();

}  // namespace veq::app
