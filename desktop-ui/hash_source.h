#pragma once

#include <string>
#include <string_view>

namespace veq::desktop_ui {

// The policy hash source of the bytes: "'sha256-" + base64 of the SHA-256 digest + "'".
std::string sha256_hash_source(std::string_view bytes);

}  // namespace veq::desktop_ui
