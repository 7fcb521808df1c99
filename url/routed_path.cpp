#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/percent_encoding.h"
#include "url/url.h"
#include "url/utf8.h"

namespace veq::url {
namespace {

constexpr std::string_view WHITE_SPACE = " \t\n\v\f\r";

bool is_hex(std::string_view text) {
  for (const char c : text) {
    if (!detail::is_hex_digit(c)) return false;
  }
  return true;
}

unsigned hex_number(std::string_view digits) {
  unsigned value = 0;
  for (const char c : digits) value = value * 16 + static_cast<unsigned>(detail::hex_value(c));
  return value;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
    return;
  }
  const int continuation = c < 0x800 ? 1 : c < 0x10000 ? 2 : 3;
  static constexpr unsigned char LEAD[] = {0, 0xC0, 0xE0, 0xF0};
  out.push_back(static_cast<char>(LEAD[continuation] | (c >> (6 * continuation))));
  for (int shift = 6 * (continuation - 1); shift >= 0; shift -= 6) {
    out.push_back(static_cast<char>(0x80 | ((c >> shift) & 0x3F)));
  }
}

void append_utf16(std::u16string& out, char32_t c) {
  if (c > 0xFFFF) {
    out.push_back(static_cast<char16_t>(U16_LEAD(c)));
    out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
  } else {
    out.push_back(static_cast<char16_t>(c));
  }
}

std::string ascii_lower_case(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Runs an ICU conversion of UTF-16 text (one call, again with the length it asks for);
// nothing when it fails.
template <typename Convert>
std::optional<std::u16string> with_icu(const std::u16string& from, Convert convert) {
  const auto length = static_cast<int32_t>(from.size());
  std::u16string to(from.size() + 16, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t written =
      convert(to.data(), static_cast<int32_t>(to.size()), from.data(), length, &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    to.resize(static_cast<std::size_t>(written));
    status = U_ZERO_ERROR;
    written = convert(to.data(), written, from.data(), length, &status);
  }
  if (U_FAILURE(status)) return std::nullopt;
  to.resize(static_cast<std::size_t>(written));
  return to;
}

// Decodes an escape that ends the text, if one does: "%XX", or "%uXXXX" as IIS reads it (a
// surrogate stays as it is). Whether it did.
bool decode_last_escape(std::string& text) {
  const std::string_view view = text;
  if (view.size() >= 3 && view[view.size() - 3] == '%' && is_hex(view.substr(view.size() - 2))) {
    const auto byte = static_cast<char>(hex_number(view.substr(view.size() - 2)));
    text.resize(text.size() - 3);
    text.push_back(byte);
    return true;
  }
  if (view.size() >= 6 && view.substr(view.size() - 6, 2) == "%u" &&
      is_hex(view.substr(view.size() - 4))) {
    const char32_t c = hex_number(view.substr(view.size() - 4));
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    text.resize(text.size() - 6);
    append_utf8(text, c);
    return true;
  }
  return false;
}

// Every escape decoded, and every escape that decoding forms decoded again ("%2541" and
// "%%34%31" are "A"), as a server that decodes more than once reads them. Each decoding
// shortens the text, so one pass that looks again at the end of what it wrote does it.
std::string decoded(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    out.push_back(c);
    while (decode_last_escape(out)) {
    }
  }
  return out;
}

std::string_view without_trailing(std::string_view text, std::string_view characters) {
  const auto last = text.find_last_not_of(characters);
  return text.substr(0, last == std::string_view::npos ? 0 : last + 1);
}

// The shape a lenient server gives a path: it ends at a NUL, "?" or "#"; "\" separates
// segments as "/" does; each segment ends at its ";" parameters and loses trailing white
// space and dots (as Windows names do); "." and ".." are resolved; empty segments (repeated
// or trailing slashes) are gone. What comes out has none of these left, and no escape forms
// by taking them away, since every cut ends at a "/" or at the end.
std::string shaped(std::string_view path) {
  path = path.substr(0, path.find_first_of(std::string_view("\0?#", 3)));
  std::vector<std::string_view> segments;
  for (std::size_t start = 0; start <= path.size();) {
    auto end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view segment = path.substr(start, end - start);
    segment = without_trailing(segment.substr(0, segment.find(';')), WHITE_SPACE);
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
    } else if (segment != ".") {
      segment = without_trailing(segment, std::string(WHITE_SPACE) + ".");
      if (!segment.empty()) segments.push_back(segment);
    }
    start = end + 1;
  }
  if (segments.empty()) return "/";
  std::string out;
  for (const auto segment : segments) out.append("/").append(segment);
  return out;
}

// Decoded and shaped until nothing changes; two rounds at most, since shaping forms no escape.
std::string settled(std::string path) {
  for (;;) {
    std::string next = shaped(decoded(path));
    if (next == path) return path;
    path = std::move(next);
  }
}

}  // namespace

std::vector<std::string> routed_paths(const Url& address) {
  if (address.has_opaque_path()) return {std::string(address.path())};
  return {settled(std::string(address.path())), settled(shaped(address.path()))};
}

std::string case_folded(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  // Ill-formed UTF-8 is left out: a server may skip it as well.
  for (std::size_t at = 0; at < text.size();) {
    const auto step = detail::decode_utf8_step(text, at);
    at += step.length;
    if (step.valid()) append_utf16(units, step.code_point);
  }
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* fold = unorm2_getNFKCCasefoldInstance(&status);
  if (U_FAILURE(status)) return ascii_lower_case(text);
  // Upper case first, so that letters whose upper case is ASCII ("\u0131" to "I") meet it too.
  const auto upper = with_icu(
      units, [](UChar* to, int32_t capacity, const UChar* from, int32_t length, UErrorCode* error) {
        return u_strToUpper(to, capacity, from, length, "", error);
      });
  const auto folded =
      upper ? with_icu(*upper,
                       [fold](UChar* to, int32_t capacity, const UChar* from, int32_t length,
                              UErrorCode* error) {
                         return unorm2_normalize(fold, from, length, to, capacity, error);
                       })
            : std::nullopt;
  if (!folded) return ascii_lower_case(text);
  std::string out;
  for (std::size_t i = 0; i < folded->size(); ++i) {
    char32_t c = (*folded)[i];
    if (U16_IS_LEAD(c) && i + 1 < folded->size() && U16_IS_TRAIL((*folded)[i + 1])) {
      c = U16_GET_SUPPLEMENTARY(c, (*folded)[++i]);
    }
    append_utf8(out, c);
  }
  return out;
}

}  // namespace veq::url
