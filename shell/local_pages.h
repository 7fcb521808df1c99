#pragma once

#include <string_view>

#include "url/url.h"

namespace veq::shell {

// The origin on which the shell serves its embedded pages: veqapp://localhost.
inline constexpr std::string_view ASSET_SCHEME = "veqapp";
inline constexpr std::string_view ASSET_HOST = "localhost";

// veqapp://localhost/, which the page set answers with the window's start page.
url::Url asset_root_url();

// Whether the address is on the shell's own asset origin, whatever its path. The host is
// compared as written, since the parser keeps the case of hosts on this scheme.
bool is_local_asset_url(const url::Url& address);

}  // namespace veq::shell
