#include "assets/desktop/app_icon.h"

// Both labels are set by the assembler around the embedded pixels (app_icon_pixels.cpp).
extern "C" const std::uint8_t veq_app_icon_rgba_begin[];
extern "C" const std::uint8_t veq_app_icon_rgba_end[];

namespace veq::desktop_assets {

std::span<const std::uint8_t> app_icon_rgba() {
  return {veq_app_icon_rgba_begin, veq_app_icon_rgba_end};
}

}  // namespace veq::desktop_assets
