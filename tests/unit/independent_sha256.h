#pragma once

#include <glib.h>

#include <array>
#include <string>
#include <string_view>

#include "base/glib_ptr.h"

namespace veq::testing {

// SHA-256 in standard base64, recomputed with GLib apart from the build's own hashing.
inline std::string sha256_base64(std::string_view bytes) {
  const glib::GChecksumPtr checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  const glib::GCharPtr text(g_base64_encode(digest.data(), length));
  return text.get();
}

}  // namespace veq::testing
