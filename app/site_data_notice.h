#pragma once

#include <optional>

#include "shell/notice.h"
#include "shell/setup.h"

namespace veq::app {

// The notice that the engine keeps nothing of the service's pages on disk for this run, naming
// the folder that could not be made the user's alone; nothing when the site data is kept. It
// has no action: nothing the program can do makes the folder the user's, so the person may
// only close it.
std::optional<shell::Notice> site_data_notice(const shell::SiteDataStorage& storage);

}  // namespace veq::app
