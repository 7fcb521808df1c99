#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "assets/desktop/app_icon.h"

namespace {

using veq::desktop_assets::app_icon_pixels;
using veq::desktop_assets::AppIconPixels;

struct Rgba {
  std::uint8_t r, g, b, a;
};

Rgba pixel(const AppIconPixels& icon, std::uint32_t x, std::uint32_t y) {
  const auto at = (std::size_t{y} * icon.side + x) * 4;
  return {icon.rgba[at], icon.rgba[at + 1], icon.rgba[at + 2], icon.rgba[at + 3]};
}

TEST(AppIcon, IsRawRgbaAtSmallSizesSmallestFirst) {
  ASSERT_FALSE(app_icon_pixels().empty());
  std::uint32_t previous = 0;
  for (const auto& icon : app_icon_pixels()) {
    EXPECT_GT(icon.side, previous);
    EXPECT_LE(icon.side, 64u);
    EXPECT_EQ(icon.rgba.size(), std::size_t{icon.side} * icon.side * 4) << icon.side;
    previous = icon.side;
  }
}

TEST(AppIcon, IsAnOpaqueRoundedBlueSquareAtEverySize) {
  for (const auto& icon : app_icon_pixels()) {
    SCOPED_TRACE(icon.side);
    const auto last = icon.side - 1;
    for (const auto& [x, y] : {std::pair{0u, 0u}, {last, 0u}, {0u, last}, {last, last}})
      EXPECT_LE(pixel(icon, x, y).a, 16) << x << "," << y;
    // The background beside the symbol, on the left and at the top.
    for (const auto& [x, y] : {std::pair{icon.side / 10, icon.side / 2}, {icon.side / 2, 1u}}) {
      const auto background = pixel(icon, x, y);
      EXPECT_EQ(background.a, 255) << x << "," << y;
      EXPECT_GT(background.b, background.r + 100) << x << "," << y;
    }
  }
}

}  // namespace
