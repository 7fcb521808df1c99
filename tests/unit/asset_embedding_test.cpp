/*
 * Tests the desktop UI's asset embedding helpers. Stored and compressed brotli streams are checked
 * by decoding them back with the brotli library and reading the window size from their first byte.
 * CSP hash sources are checked against fixed digests, and inline script extraction against a table
 * of small HTML snippets.
 */
#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop-ui/brotli_streams.h"
#include "desktop-ui/hash_source.h"
#include "desktop-ui/inline_scripts.h"

namespace {

using veq::desktop_ui::brotli_compress_text;
using veq::desktop_ui::brotli_store;
using veq::desktop_ui::inline_scripts;
using veq::desktop_ui::sha256_hash_source;

// Decodes a whole stream, or reports the decoder's failure.
std::optional<std::string> decode(const std::string& stream) {
  // The deleter is the library's destroy function, so the decoder is freed on every return path.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  std::string out;
  auto next_in = reinterpret_cast<const std::uint8_t*>(stream.data());
  std::size_t available_in = stream.size();
  // Output goes through a 64 KiB buffer that is appended after each call; NEEDS_MORE_OUTPUT loops
  // again.
  for (;;) {
    std::uint8_t chunk[65536];
    std::uint8_t* next_out = chunk;
    std::size_t available_out = sizeof chunk;
    const auto result = BrotliDecoderDecompressStream(state.get(), &available_in, &next_in,
                                                      &available_out, &next_out, nullptr);
    out.append(reinterpret_cast<char*>(chunk), sizeof chunk - available_out);
    // Success with input left over means trailing bytes, which is treated as a failure.
    if (result == BROTLI_DECODER_RESULT_SUCCESS)
      return available_in == 0 ? std::optional(out) : std::nullopt;
    // NEEDS_MORE_INPUT (a truncated stream) and ERROR both end here.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

// The window size that a stream's header announces, in bits.
int window_bits(const std::string& stream) {
  const auto first = static_cast<std::uint8_t>(stream.at(0));
  // Bit 0 clear means a 16-bit window; otherwise bits 1 to 3 give n. A first byte of 0x0B has bit
  // 0 set and n = 5, so 22 bits.
  if ((first & 1U) == 0) return 16;
  const int n = (first >> 1) & 7;
  return n != 0 ? 17 + n : -1;  // other forms are for windows below 17 bits
}

std::string pattern(std::size_t size) {
  std::string data(size, '\0');
  // An xorshift generator from a fixed seed, so every run tests the same bytes.
  std::uint32_t x = 2463534242U;
  for (auto& c : data) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return data;
}

struct StoredCase {
  std::size_t size;
  std::size_t overhead;  // stream bytes beyond the data
};

void PrintTo(const StoredCase& c, std::ostream* out) { *out << c.size << " bytes"; }

class StoredStream : public testing::TestWithParam<StoredCase> {};

TEST_P(StoredStream, HoldsTheBytesInUncompressedBlocksAndDecodesBack) {
  const auto data = pattern(GetParam().size);
  const auto stream = brotli_store(data);
  // The overheads in the table straddle the block-length boundaries named below; the 16 MiB + 5
  // case takes a second block.
  EXPECT_EQ(stream.size(), data.size() + GetParam().overhead);
  EXPECT_EQ(window_bits(stream), 22);
  const auto decoded = decode(stream);
  ASSERT_TRUE(decoded.has_value());
  // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print up to 16 MiB of data.
  EXPECT_TRUE(*decoded == data);
}

// Block lengths switch from 4 to 5 to 6 nibbles past 64 KiB and 1 MiB; one block holds 16 MiB.
INSTANTIATE_TEST_SUITE_P(Sizes, StoredStream,
                         testing::Values(StoredCase{0, 1}, StoredCase{1, 4}, StoredCase{15033, 4},
                                         StoredCase{65536, 4}, StoredCase{65537, 5},
                                         StoredCase{142440, 5}, StoredCase{1 << 20, 5},
                                         StoredCase{(1 << 20) + 1, 5},
                                         StoredCase{(1 << 24) + 5, 8}));

TEST(CompressedText, ShrinksTextWithA22BitWindowAndDecodesBack) {
  std::string text;
  // 200 near-identical lines, which should compress to under a quarter of their size.
  for (int i = 0; i < 200; ++i)
    text += "button { display: block; width: " + std::to_string(i) + "%; }\n";
  const auto stream = brotli_compress_text(text);
  EXPECT_LT(stream.size(), text.size() / 4);
  EXPECT_EQ(window_bits(stream), 22);
  EXPECT_EQ(decode(stream), text);
}

TEST(HashSource, IsSha256InBase64WithPaddingBetweenQuotes) {
  // FIPS 180-2 test vectors.
  EXPECT_EQ(sha256_hash_source("abc"), "'sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0='");
  EXPECT_EQ(sha256_hash_source(""), "'sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU='");
  // 53 characters: two quotes, the 7-character "sha256-" prefix, and 44 base64 characters for 32
  // bytes, ending in one '='.
  EXPECT_EQ(sha256_hash_source("abc").size(), 53u);
}

struct InlineCase {
  const char* html;
  std::vector<std::string_view> scripts;
};

void PrintTo(const InlineCase& c, std::ostream* out) { *out << c.html; }

class InlineScripts : public testing::TestWithParam<InlineCase> {};

// Any `src` attribute, in any letter case and quoted or not, drops a script, and an empty script
// still yields one empty string.
TEST_P(InlineScripts, AreTheTextsOfScriptElementsWithoutSrc) {
  EXPECT_EQ(inline_scripts(GetParam().html), GetParam().scripts) << GetParam().html;
}

// Also checks that `data-src` does not count as `src`, that '>' inside a quoted attribute does not
// end the tag, and that `<scripts>` and an unclosed script yield nothing.
INSTANTIATE_TEST_SUITE_P(
    Markup, InlineScripts,
    testing::Values(InlineCase{"<head><script defer src=\"main.js\"></script></head>", {}},
                    InlineCase{"<script src=main.js></script>", {}},
                    InlineCase{"<SCRIPT SRC='a.js'></SCRIPT>", {}}, InlineCase{"<p>text</p>", {}},
                    InlineCase{"<script>go()</script>", {"go()"}},
                    InlineCase{"<SCRIPT type=\"module\">x\n</Script>", {"x\n"}},
                    InlineCase{"<script data-src=\"a.js\">z</script>", {"z"}},
                    InlineCase{"<script title=\"a > b\">q</script>", {"q"}},
                    InlineCase{"<script>a</script><script src=b.js></script><script>c</script>",
                               {"a", "c"}},
                    InlineCase{"<script></script>", {""}}, InlineCase{"<scripts>no</scripts>", {}},
                    InlineCase{"<script>never closed", {}}));

}  // namespace
