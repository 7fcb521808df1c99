#include <gtest/gtest.h>

#include <cstdint>

#include "assets/desktop/app_icon.h"

namespace {

using veq::desktop_assets::app_icon_rgba;
using veq::desktop_assets::kAppIconSize;

struct Rgba {
  std::uint8_t r, g, b, a;
};

Rgba pixel(std::uint32_t x, std::uint32_t y) {
  const auto at = (std::size_t{y} * kAppIconSize + x) * 4;
  const auto pixels = app_icon_rgba();
  return {pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
}

TEST(AppIcon, IsRawRgbaOfTheFullSize) {
  EXPECT_EQ(app_icon_rgba().size(), std::size_t{kAppIconSize} * kAppIconSize * 4);
}

TEST(AppIcon, IsAnOpaqueRoundedBlueSquareWithAWhiteSymbol) {
  constexpr auto last = kAppIconSize - 1;
  for (const auto& [x, y] : {std::pair{0u, 0u}, {last, 0u}, {0u, last}, {last, last}})
    EXPECT_EQ(pixel(x, y).a, 0) << x << "," << y;

  const auto centre = pixel(kAppIconSize / 2, kAppIconSize / 2);
  EXPECT_EQ(centre.a, 255);
  EXPECT_GT(std::min({centre.r, centre.g, centre.b}), 240);

  for (const auto& [x, y] : {std::pair{100u, kAppIconSize / 2}, {kAppIconSize / 2, 60u}}) {
    const auto background = pixel(x, y);
    EXPECT_EQ(background.a, 255) << x << "," << y;
    EXPECT_GT(background.b, background.r + 100) << x << "," << y;
  }
}

}  // namespace
