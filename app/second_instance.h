#pragma once

#include <string>
#include <vector>

#include "shell/app_handle.h"

namespace veq::app {

// A later copy of the program has handed over: bring the main window forward. Its arguments
// and working directory are not used; links reach the program through the deep-link service.
void handle_second_instance(shell::AppHandle app, const std::vector<std::string>& arguments,
                            const std::string& directory);

}  // namespace veq::app
