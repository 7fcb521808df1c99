#pragma once

#include <string>
#include <vector>

namespace veq::gtk {

// This process's argument list, the program path first. Only the single-instance service reads
// it: it hands it to the first copy.
std::vector<std::string> own_command_line();

}  // namespace veq::gtk
