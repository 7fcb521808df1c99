#pragma once

#include <cstdint>
#include <span>

namespace veq::desktop_assets {

// The application icon at one small size: side x side raw RGBA pixels, rows top to bottom.
struct AppIconPixels {
  std::uint32_t side = 0;
  std::span<const std::uint8_t> rgba;
};

// The icon at the sizes a status bar draws, smallest first, converted from icon.png when the
// program is built, so nothing is decoded at run time.
std::span<const AppIconPixels> app_icon_pixels();

}  // namespace veq::desktop_assets
