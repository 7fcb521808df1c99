#pragma once

#include <string>

namespace veq::gio {

// The folder of the running program, with symbolic links resolved. The program's own modules
// live there, in the build tree and in the package alike.
std::string executable_directory();

}  // namespace veq::gio
