#pragma once

#include <memory>

#include "shell-linux/gio/ui_module.h"

namespace veq::qt {

// The windowing half of the backend over Qt 6 Widgets and Qt WebEngine, for the GIO half to
// open when the first copy runs.
std::unique_ptr<gio::UiModule> make_ui_module();

}  // namespace veq::qt
