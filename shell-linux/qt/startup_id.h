#pragma once

#include <string>

class QWidget;

namespace veq::qt {

// On X11, names on the shown window the startup id of the launch that asked for it to come
// forward (_NET_STARTUP_ID), so that the window manager lets it take the focus from another
// program, and tells the desktop that this launch is complete. Elsewhere it does nothing.
void set_startup_id(QWidget& window, const std::string& id);

}  // namespace veq::qt
