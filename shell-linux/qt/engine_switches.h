#pragma once

#include <string>
#include <vector>

namespace veq::qt {

// The engine's own switches that the program starts it with, passed as the application's
// arguments. Without a GPU, GL is only ever drawn in software: the engine then draws without it
// (the cost a GPU process and software GL would add buys nothing). The person's own switches
// (QTWEBENGINE_CHROMIUM_FLAGS) are read by the engine beside these.
std::vector<std::string> engine_switches();

// Whether the window system's drawing goes without GL too (no GPU).
bool draws_in_software();

}  // namespace veq::qt
