#pragma once

#include "shell/asset_set.h"

namespace veq::desktop_ui {

// The launcher page's five files and their policy hashes, compiled into the program. Each file
// is decompressed on its first request and kept; safe to use from any thread.
const shell::AssetSet& launcher_assets();

}  // namespace veq::desktop_ui
