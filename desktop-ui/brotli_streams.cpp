#include "desktop-ui/brotli_streams.h"

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace veq::desktop_ui {
namespace {

// Writes bit fields least significant bit first, as brotli reads them.
class BitWriter {
 public:
  void put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (used_ == 0) out_.push_back('\0');
      if ((value >> i) & 1U) out_.back() = static_cast<char>(out_.back() | (1 << used_));
      used_ = (used_ + 1) % 8;
    }
  }
  // Pads with zero bits to the next byte boundary.
  void align() { used_ = 0; }
  void append(std::string_view bytes) {
    align();
    out_.append(bytes);
  }
  std::string take() { return std::move(out_); }

 private:
  std::string out_;
  int used_ = 0;
};

// A meta-block length is written in 4, 5 or 6 nibbles; the longest form caps one block at 16 MiB.
constexpr std::size_t MAX_META_BLOCK = std::size_t{1} << 24;

int length_nibbles(std::size_t length) {
  const std::size_t stored = length - 1;
  if (stored < (std::size_t{1} << 16)) return 4;
  if (stored < (std::size_t{1} << 20)) return 5;
  return 6;
}

}  // namespace

std::string brotli_compress_text(std::string_view data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  std::size_t size = out.size();
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_WINDOW_BITS, BROTLI_MODE_TEXT, data.size(),
                             reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(out.data()))) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

std::string brotli_store(std::string_view data) {
  BitWriter writer;
  // Stream header, WBITS: a set bit, then 3 bits holding the window size less 17.
  writer.put(1, 1);
  writer.put(BROTLI_WINDOW_BITS - 17, 3);
  while (!data.empty()) {
    const std::size_t length = std::min(data.size(), MAX_META_BLOCK);
    const int nibbles = length_nibbles(length);
    writer.put(0, 1);  // ISLAST: an uncompressed meta-block is never the last one
    writer.put(static_cast<std::uint32_t>(nibbles - 4), 2);
    writer.put(static_cast<std::uint32_t>(length - 1), nibbles * 4);
    writer.put(1, 1);  // ISUNCOMPRESSED
    writer.append(data.substr(0, length));
    data.remove_prefix(length);
  }
  writer.put(1, 1);  // ISLAST
  writer.put(1, 1);  // ISLASTEMPTY
  return writer.take();
}

}  // namespace veq::desktop_ui
