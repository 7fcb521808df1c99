/*
 * Parses MAJOR.MINOR.PATCH, then an optional "-" pre-release and "+" build part, each a
 * dot-separated list of letters, digits and dashes. The three numbers refuse leading zeros and
 * values beyond 64 bits; any other text after them fails the whole parse.
 */
#include <charconv>

#include "shell/app_config.h"

namespace veq::shell {

namespace {

// A numeric identifier: digits without a leading zero, unless it is "0".
bool read_number(std::string_view& text, std::uint64_t& value) {
  size_t length = 0;
  while (length < text.size() && text[length] >= '0' && text[length] <= '9') ++length;
  // An empty run means no digit where a number must stand; "01" is refused, "0" accepted.
  if (length == 0 || (length > 1 && text[0] == '0')) return false;
  auto [end, error] = std::from_chars(text.data(), text.data() + length, value);
  // A run above 2^64-1, such as twenty nines, gives result_out_of_range here.
  if (error != std::errc()) return false;
  text.remove_prefix(length);
  return true;
}

bool valid_identifiers(std::string_view text) {
  if (text.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t dot = text.find('.', start);
    // With no dot left, npos as the length takes the rest of the text.
    std::string_view part = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // Refuses "a..b", a leading dot and a trailing dot.
    if (part.empty()) return false;
    for (char c : part) {
      bool ok =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!ok) return false;
    }
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

}  // namespace

std::optional<SemanticVersion> SemanticVersion::parse(std::string_view text) {
  SemanticVersion version;
  auto expect_dot = [&text] {
    if (text.empty() || text.front() != '.') return false;
    text.remove_prefix(1);
    return true;
  };
  if (!read_number(text, version.major) || !expect_dot() || !read_number(text, version.minor) ||
      !expect_dot() || !read_number(text, version.patch)) {
    return std::nullopt;
  }
  std::string_view build;
  // The first '+' splits off the build before the pre-release is read, so "1.2.3-rc+b.1" gives
  // pre-release "rc" and build "b.1".
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    build = text.substr(plus + 1);
    if (!valid_identifiers(build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  if (!text.empty()) {
    // "1.2.3x" and a bare "1.2.3-" both fail here.
    if (text.front() != '-' || !valid_identifiers(text.substr(1))) return std::nullopt;
    version.pre_release = std::string(text.substr(1));
  }
  version.build = std::string(build);
  return version;
}

}  // namespace veq::shell
