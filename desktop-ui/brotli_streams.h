#pragma once

#include <string>
#include <string_view>

namespace veq::desktop_ui {

// Every stream uses a 4 MiB (22-bit) window, so a decoder never needs more than that.
inline constexpr int BROTLI_WINDOW_BITS = 22;

// A brotli stream of `data` compressed at the highest quality, for the page's text files.
std::string brotli_compress_text(std::string_view data);

// A brotli stream that holds `data` in uncompressed meta-blocks: the images are compressed
// formats already, and this costs only a few header bytes while decoding is a plain copy.
std::string brotli_store(std::string_view data);

}  // namespace veq::desktop_ui
