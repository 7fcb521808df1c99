/*
 * Checks RGBA images and turns them into the ARGB32 bytes and the a(iiay) value that a
 * status-notifier IconPixmap property carries. icon_pixmaps calls argb32_pixels for each image,
 * and argb32_pixels calls check_pixmap_image first. An image that is too large or fails the check
 * is skipped without an error.
 */
#include "shell-linux/status-notifier/icon_pixmap.h"

#include <cstddef>
#include <limits>
#include <string>

namespace veq::status_notifier {

shell::Status check_pixmap_image(const shell::RgbaImage& image) {
  // Width and height travel as signed 32-bit numbers.
  constexpr std::uint32_t max_side = std::numeric_limits<std::int32_t>::max();
  // Sides above INT32_MAX would wrap when icon_pixmaps casts them to gint32.
  if (image.width == 0 || image.height == 0 || image.width > max_side || image.height > max_side) {
    return shell::Error{"tray icon has an unusable size of " + std::to_string(image.width) + "x" +
                        std::to_string(image.height)};
  }
  const std::size_t pixel_count = std::size_t{image.width} * image.height;
  // Both tests are needed: a 64x64 image needs 16384 pixels, and 65537 bytes also gives 65537 / 4
  // = 16384, so only the remainder test rejects it.
  if (image.pixels.size() / 4 != pixel_count || image.pixels.size() % 4 != 0) {
    return shell::Error{"tray icon of " + std::to_string(image.width) + "x" +
                        std::to_string(image.height) + " pixels has " +
                        std::to_string(image.pixels.size()) + " bytes"};
  }
  return {};
}

shell::Expected<std::vector<std::uint8_t>> argb32_pixels(const shell::RgbaImage& image) {
  if (auto checked = check_pixmap_image(image); !checked) return checked.error();
  std::vector<std::uint8_t> argb(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
    // Each 4-byte pixel goes from R,G,B,A to A,R,G,B, so bytes 10,20,30,255 become 255,10,20,30.
    argb[i] = image.pixels[i + 3];
    argb[i + 1] = image.pixels[i];
    argb[i + 2] = image.pixels[i + 1];
    argb[i + 3] = image.pixels[i + 2];
  }
  return argb;
}

GVariant* icon_pixmaps(const shell::AppIcon& icon) {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  for (const auto& image : icon.images) {
    if (image.width > MAX_PIXMAP_SIDE || image.height > MAX_PIXMAP_SIDE) continue;
    auto argb = argb32_pixels(image);
    if (!argb) continue;
    // The fixed array copies the bytes, so argb may be freed when the iteration ends.
    GVariant* pixels =
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb->data(), argb->size(), 1);
    g_variant_builder_add(&pixmaps, "(ii@ay)", static_cast<gint32>(image.width),
                          static_cast<gint32>(image.height), pixels);
  }
  // If no image is kept, the result is an empty array.
  return g_variant_builder_end(&pixmaps);
}

}  // namespace veq::status_notifier
