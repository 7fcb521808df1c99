#include "desktop-ui/launcher_assets.h"

#include <brotli/decode.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/fatal.h"
#include "desktop-ui/embedded_table.h"

namespace veq::desktop_ui {
namespace {

// The table was written and compressed by our own build, so a stream that does not decode to
// its recorded size means a corrupt program image: there is nothing sensible left to serve.
std::string decode(const embedded::File& file) {
  std::string bytes(file.size, '\0');
  std::size_t size = bytes.size();
  const auto result = BrotliDecoderDecompress(file.brotli.size(), file.brotli.data(), &size,
                                              reinterpret_cast<std::uint8_t*>(bytes.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || size != file.size) {
    veq_fatal("embedded asset %.*s is corrupt", static_cast<int>(file.key.size()), file.key.data());
  }
  return bytes;
}

void append(std::vector<shell::HashSource>& out, std::span<const embedded::HashSource> hashes) {
  for (const auto& hash : hashes) out.push_back({hash.kind, std::string(hash.source)});
}

class LauncherAssetSet final : public shell::AssetSet {
 public:
  std::optional<std::string_view> get(std::string_view key) const override {
    const auto file = std::ranges::find(embedded::files, key, &embedded::File::key);
    if (file == embedded::files.end()) return std::nullopt;
    Decoded& decoded = decoded_[static_cast<std::size_t>(file - embedded::files.begin())];
    std::call_once(decoded.once, [&] { decoded.bytes = decode(*file); });
    return decoded.bytes;
  }

  std::vector<shell::HashSource> hashes(std::string_view key) const override {
    std::vector<shell::HashSource> out;
    const auto page = std::ranges::find(embedded::page_hashes, key, &embedded::PageHashes::key);
    if (page != embedded::page_hashes.end()) append(out, page->hashes);
    append(out, embedded::global_hashes);
    return out;
  }

 private:
  struct Decoded {
    std::once_flag once;
    std::string bytes;
  };
  // One slot per table entry, filled on first use.
  std::unique_ptr<Decoded[]> decoded_ = std::make_unique<Decoded[]>(embedded::files.size());
};

}  // namespace

const shell::AssetSet& launcher_assets() {
  static const LauncherAssetSet assets;
  return assets;
}

}  // namespace veq::desktop_ui
