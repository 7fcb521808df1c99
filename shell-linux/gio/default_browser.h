#pragma once

#include <string>

#include "shell/expected.h"

namespace veq::gio {

// Hands the address to the desktop's default handler for its scheme and reports whether that
// handler could be started.
shell::Status open_in_default_browser(const std::string& address);

}  // namespace veq::gio
