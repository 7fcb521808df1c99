#pragma once

#include <cstdint>
#include <span>

namespace veq::desktop_assets {

inline constexpr std::uint32_t kAppIconSize = 1024;

// The application icon as kAppIconSize x kAppIconSize raw RGBA pixels, rows top to bottom,
// converted from icon.png when the program is built, so nothing is decoded at run time.
std::span<const std::uint8_t> app_icon_rgba();

}  // namespace veq::desktop_assets
