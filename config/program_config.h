#pragma once

#include "shell/app_config.h"
#include "shell/asset_set.h"

namespace veq::config {

inline constexpr const char* CONTENT_SECURITY_POLICY =
    "default-src 'self'; connect-src veqipc:; img-src 'self' data:; style-src 'self'; "
    "script-src 'self'; object-src 'none'; base-uri 'none'";

// The configuration compiled into the program, carrying the given page set. Aborts when the
// record cannot be completed, since the program cannot run without it.
shell::AppConfig build_app_config(const shell::AssetSet& assets);

}  // namespace veq::config
