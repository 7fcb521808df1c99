#pragma once

#include <cstdint>
#include <vector>

#include "shell/app_config.h"
#include "shell/expected.h"

namespace veq::gtk {

// The status-bar protocol carries icons as ARGB32 in network byte order: A, R, G, B for each
// pixel, rows top to bottom, not premultiplied.
shell::Expected<std::vector<std::uint8_t>> argb32_pixels(const shell::RgbaImage& image);

}  // namespace veq::gtk
