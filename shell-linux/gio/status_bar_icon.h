#pragma once

#include "shell/expected.h"
#include "shell/tray.h"

namespace veq::gio {

class Runtime;

// Puts the program's icon into the status bar; the runtime keeps it until the program ends.
shell::Status create_status_bar_icon(Runtime& runtime, shell::TraySpec spec);

}  // namespace veq::gio
