#pragma once

#include <memory>

#include "shell-linux/gio/ui_module.h"

namespace veq::gtk {

// The windowing half of the backend over GTK 3 and WebKitGTK 4.1, for the GIO half to open when
// the first copy runs.
std::unique_ptr<gio::UiModule> make_ui_module();

}  // namespace veq::gtk
