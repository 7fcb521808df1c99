#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "shell/asset_set.h"

// The table that the build writes from the page files (see embed_assets.cpp).
namespace veq::desktop_ui::embedded {

struct File {
  std::string_view key;  // the file's path with a leading "/"
  std::span<const std::uint8_t> brotli;
  std::size_t size;  // decompressed
};

struct HashSource {
  shell::HashSource::Kind kind;
  std::string_view source;
};

// The hashes of one HTML page's own inline scripts.
struct PageHashes {
  std::string_view key;
  std::span<const HashSource> hashes;
};

extern const std::span<const File> files;
extern const std::span<const PageHashes> page_hashes;
extern const std::span<const HashSource> global_hashes;  // apply to every page

}  // namespace veq::desktop_ui::embedded
