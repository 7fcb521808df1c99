#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "desktop-ui/embedded_table.h"
#include "desktop-ui/launcher_assets.h"
#include "tests/unit/independent_sha256.h"

namespace {

using veq::desktop_ui::launcher_assets;
using veq::shell::HashSource;

std::string source_file(const std::string& name) {
  std::ifstream in(std::string(VEQ_DESKTOP_UI_DIR) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

std::string served(std::string_view key) {
  const auto bytes = launcher_assets().get(key);
  return bytes ? std::string(*bytes) : std::string();
}

using veq::testing::sha256_base64;

std::uint32_t big_endian(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t count) {
  std::uint32_t value = 0;
  for (std::size_t i = count; i-- > 0;)
    value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

TEST(LauncherAssets, ServesEachPageFileAsCommitted) {
  for (const char* name : {"index.html", "main.css", "main.js", "mark.png", "facade.webp"}) {
    const auto expected = source_file(name);
    ASSERT_FALSE(expected.empty()) << name;
    EXPECT_TRUE(served(std::string("/") + name) == expected) << name;
  }
}

// Text is compressed; the images, compressed formats already, are stored with a few header bytes.
TEST(LauncherAssets, AreStoredAsBrotliStreamsWithA22BitWindow) {
  namespace embedded = veq::desktop_ui::embedded;
  ASSERT_EQ(embedded::files.size(), 5u);
  for (const auto& file : embedded::files) {
    const std::string_view key = file.key;
    EXPECT_EQ(file.brotli[0] & 0x0F, 0x0B) << key;  // WBITS: a set bit, then 22 - 17 in 3 bits
    if (key.ends_with(".png") || key.ends_with(".webp")) {
      EXPECT_GT(file.brotli.size(), file.size) << key;
      EXPECT_LE(file.brotli.size(), file.size + 5) << key;
    } else {
      EXPECT_LT(file.brotli.size(), file.size * 6 / 10) << key;
    }
  }
}

TEST(LauncherAssets, KnowsOnlyExactKeys) {
  for (const char* key :
       {"index.html", "/index", "/", "", "/INDEX.HTML", "/main.js/", "/../main.js"})
    EXPECT_FALSE(launcher_assets().get(key).has_value()) << key;
}

TEST(LauncherAssets, HashesTheServedScriptForEveryPage) {
  const std::string expected = "'sha256-" + sha256_base64(served("/main.js")) + "'";
  for (const char* key : {"/index.html", "/main.css", "/nothing"}) {
    const auto hashes = launcher_assets().hashes(key);
    ASSERT_EQ(hashes.size(), 1u) << key;  // the page has no inline script of its own
    EXPECT_EQ(hashes[0].kind, HashSource::Kind::script);
    EXPECT_EQ(hashes[0].source, expected);
  }
}

TEST(LauncherAssets, DecodesOnceWhenManyThreadsAskAtOnce) {
  std::vector<const char*> seen(8);
  {
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
      threads.emplace_back([&seen, i] { seen[i] = launcher_assets().get("/facade.webp")->data(); });
  }
  EXPECT_EQ(std::set<const char*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(launcher_assets().get("/facade.webp")->data(), seen[0]);
}

TEST(LauncherImages, MarkIs96SquareRgbaNotInterlacedAt2835PixelsPerMetre) {
  const auto png = served("/mark.png");
  ASSERT_GT(png.size(), 33u);
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1A\n");
  ASSERT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(big_endian(png, 16), 96u);
  EXPECT_EQ(big_endian(png, 20), 96u);
  EXPECT_EQ(png[24], 8);  // bits per channel
  EXPECT_EQ(png[25], 6);  // RGBA
  EXPECT_EQ(png[28], 0);  // not interlaced

  bool found_physical_size = false;
  for (std::size_t at = 8; at + 8 <= png.size();) {
    const auto length = big_endian(png, at);
    if (png.substr(at + 4, 4) == "pHYs") {
      found_physical_size = true;
      EXPECT_EQ(big_endian(png, at + 8), 2835u);
      EXPECT_EQ(big_endian(png, at + 12), 2835u);
      EXPECT_EQ(png[at + 16], 1);  // unit: the metre
    }
    at += 12 + length;
  }
  EXPECT_TRUE(found_physical_size);
}

TEST(LauncherImages, FacadeIsOneLossyFrameOf1122By1402) {
  const auto webp = served("/facade.webp");
  ASSERT_GT(webp.size(), 30u);
  ASSERT_EQ(webp.substr(0, 4), "RIFF");
  EXPECT_EQ(little_endian(webp, 4, 4), webp.size() - 8);
  ASSERT_EQ(webp.substr(8, 4), "WEBP");
  // Simple lossy form: one "VP8 " chunk is the whole file, so there is no alpha or animation.
  ASSERT_EQ(webp.substr(12, 4), "VP8 ");
  EXPECT_EQ(little_endian(webp, 16, 4) + (little_endian(webp, 16, 4) & 1), webp.size() - 20);
  const std::size_t frame = 20;
  EXPECT_EQ(static_cast<std::uint8_t>(webp[frame]) & 1, 0);  // a key frame
  EXPECT_EQ(webp.substr(frame + 3, 3), "\x9D\x01\x2A");
  EXPECT_EQ(little_endian(webp, frame + 6, 2) & 0x3FFF, 1122u);
  EXPECT_EQ(little_endian(webp, frame + 8, 2) & 0x3FFF, 1402u);
}

}  // namespace
