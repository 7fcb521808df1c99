/*
 * Hashes bytes with GLib's SHA-256 checksum and wraps the base64 of the raw digest in quotes.
 */
#include "desktop-ui/hash_source.h"

#include <glib.h>

#include <array>

#include "base/glib_ptr.h"

namespace veq::desktop_ui {

std::string sha256_hash_source(std::string_view bytes) {
  const glib::GChecksumPtr checksum(g_checksum_new(G_CHECKSUM_SHA256));
  g_checksum_update(checksum.get(), reinterpret_cast<const guchar*>(bytes.data()),
                    static_cast<gssize>(bytes.size()));
  // SHA-256 digests are 32 bytes; length carries the buffer size in and the written size out.
  std::array<guint8, 32> digest{};
  gsize length = digest.size();
  g_checksum_get_digest(checksum.get(), digest.data(), &length);
  const glib::GCharPtr base64(g_base64_encode(digest.data(), length));
  return "'sha256-" + std::string(base64.get()) + "'";
}

}  // namespace veq::desktop_ui
