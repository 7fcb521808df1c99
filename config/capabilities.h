#pragma once

#include <vector>

#include "shell/permissions.h"

namespace veq::config {

// The program's one capability: the launcher page in the main window may read the deep links
// that opened the program and listen to application events, and nothing else of the shell.
shell::Capability local_home_capability();

// One row per granted operation of every capability that applies to this system, in order.
shell::PermissionTable resolve_permissions(const std::vector<shell::Capability>& capabilities);

}  // namespace veq::config
