#pragma once

#include <glib.h>

#include <cstdint>
#include <vector>

#include "shell/app_config.h"
#include "shell/expected.h"

namespace veq::gtk {

// The status-bar protocol carries icons as ARGB32 in network byte order: A, R, G, B for each
// pixel, rows top to bottom, not premultiplied.
shell::Expected<std::vector<std::uint8_t>> argb32_pixels(const shell::RgbaImage& image);

// Whether the image can be carried at all: a size the protocol can name, every pixel present.
shell::Status check_pixmap_image(const shell::RgbaImage& image);

// The item's IconPixmap value (a(iiay), floating) for an image that passed the check: the one
// pixmap, at the image's own size. Made when a status bar asks and dropped once sent, so the
// icon's megabytes are not kept converted while nobody looks.
GVariant* icon_pixmaps(const shell::RgbaImage& image);

}  // namespace veq::gtk
