#pragma once

#include <glib.h>

#include <cstdint>
#include <vector>

#include "shell/app_config.h"
#include "shell/expected.h"

namespace veq::status_notifier {

// The status-bar protocol carries icons as ARGB32 in network byte order: A, R, G, B for each
// pixel, rows top to bottom, not premultiplied.
shell::Expected<std::vector<std::uint8_t>> argb32_pixels(const shell::RgbaImage& image);

// Whether the image can be carried at all: a size the protocol can name, every pixel present.
shell::Status check_pixmap_image(const shell::RgbaImage& image);

// The largest side of a pixmap that goes to a status bar. Panels draw their icons at 16 to
// 48 pixels; a host that wants more looks the icon up by its name.
inline constexpr std::uint32_t MAX_PIXMAP_SIDE = 64;

// The item's IconPixmap value (a(iiay), floating) for an icon whose images passed the check:
// each image of at most MAX_PIXMAP_SIDE a side, in the icon's order; larger ones are left out.
GVariant* icon_pixmaps(const shell::AppIcon& icon);

}  // namespace veq::status_notifier
