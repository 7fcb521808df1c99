/*
 * Tests argb32_pixels, which turns a tightly packed RGBA image into the alpha-first byte order of
 * a tray pixmap. Images whose size and byte count disagree must come back as errors carrying a
 * readable reason, not as pixels.
 */
#include "shell-linux/status-notifier/icon_pixmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace veq::status_notifier {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(Argb32Pixels, MovesAlphaToTheFrontWithoutTouchingTheColours) {
  // Row order and pixel order stay; a transparent pixel keeps its colour (not premultiplied).
  const std::vector<std::uint8_t> rgba = {
      0xFF, 0x00, 0x00, 0xFF,  // opaque red
      0x01, 0x02, 0x03, 0x00,  // fully transparent, with colour
      0x10, 0x20, 0x30, 0x80,  // half transparent
      0xAA, 0xBB, 0xCC, 0xDD,
  };
  // Each 4-byte group is rotated so alpha leads: 0x10 0x20 0x30 0x80 becomes 0x80 0x10 0x20 0x30.
  const auto argb = argb32_pixels({rgba, 2, 2});
  ASSERT_TRUE(argb) << argb.error().message;
  EXPECT_THAT(*argb, ElementsAre(0xFF, 0xFF, 0x00, 0x00,  //
                                 0x00, 0x01, 0x02, 0x03,  //
                                 0x80, 0x10, 0x20, 0x30,  //
                                 0xDD, 0xAA, 0xBB, 0xCC));
}

TEST(Argb32Pixels, RefusesImagesWhoseBytesDoNotMatchTheirSize) {
  const std::vector<std::uint8_t> eight(8);
  // One past the largest int32; the expected reason shows it is refused as an unusable size, not
  // as a byte count mismatch.
  constexpr std::uint32_t too_wide = std::uint32_t{std::numeric_limits<std::int32_t>::max()} + 1;
  const struct {
    shell::RgbaImage image;
    const char* reason;
  } cases[] = {
      {{eight, 1, 1}, "tray icon of 1x1 pixels has 8 bytes"},
      {{eight, 2, 2}, "tray icon of 2x2 pixels has 8 bytes"},
      {{std::span(eight).first(7), 2, 1}, "has 7 bytes"},
      {{eight, 0, 2}, "unusable size of 0x2"},
      {{eight, 2, 0}, "unusable size of 2x0"},
      {{eight, too_wide, 1}, "unusable size of 2147483648x1"},
  };
  // Every case must fail and name its reason; the byte count needed is width*height*4, so 2x2
  // needs 16 bytes but gets 8.
  for (const auto& c : cases) {
    const auto argb = argb32_pixels(c.image);
    ASSERT_FALSE(argb) << c.reason;
    EXPECT_THAT(argb.error().message, HasSubstr(c.reason));
  }
}

}  // namespace
}  // namespace veq::status_notifier
