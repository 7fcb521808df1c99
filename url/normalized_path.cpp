#include <string>
#include <string_view>
#include <vector>

#include "url/percent_encoding.h"
#include "url/url.h"

namespace veq::url {
namespace {

bool is_unreserved(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// One pass over the escapes: those of unreserved characters decoded, the rest written with
// upper-case hex digits. A "%" without two hex digits after it stays as it is.
std::string decode_unreserved(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c != '%' || i + 2 >= path.size() || !detail::is_hex_digit(path[i + 1]) ||
        !detail::is_hex_digit(path[i + 2])) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const auto byte = static_cast<unsigned char>(detail::hex_value(path[i + 1]) * 16 +
                                                 detail::hex_value(path[i + 2]));
    if (is_unreserved(byte)) {
      out.push_back(static_cast<char>(byte));
    } else {
      detail::append_percent_encoded_byte(out, byte);
    }
    i += 2;
  }
  return out;
}

// A path beginning with "/" with its "." and ".." segments resolved; one of them at the end
// leaves the path ending in "/".
std::string without_dot_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  path.remove_prefix(1);
  for (bool last = false; !last;) {
    const auto end = path.find('/');
    last = end == std::string_view::npos;
    const std::string_view segment = path.substr(0, end);
    const bool dot = segment == "." || segment == "..";
    if (segment == ".." && !segments.empty()) segments.pop_back();
    if (!dot) segments.push_back(segment);
    if (dot && last) segments.emplace_back();
    if (!last) path.remove_prefix(end + 1);
  }
  std::string out;
  for (const auto segment : segments) out.append("/").append(segment);
  return out;
}

}  // namespace

std::string normalized_path(const Url& address) {
  std::string path(address.path());
  if (address.has_opaque_path()) return path;
  for (;;) {
    std::string next = decode_unreserved(path);
    if (next.starts_with('/')) next = without_dot_segments(next);
    if (next == path) return path;
    path = std::move(next);
  }
}

}  // namespace veq::url
