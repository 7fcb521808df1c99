#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veq::url::detail {

// One step of the Encoding Standard's UTF-8 decoder: the code point at `pos` and the bytes it
// takes, or code_point -1 for an ill-formed sequence, whose length is then its maximal subpart
// (what the decoder turns into one U+FFFD).
struct Utf8Step {
  char32_t code_point;
  std::size_t length;
  bool valid() const { return code_point != static_cast<char32_t>(-1); }
};
Utf8Step decode_utf8_step(std::string_view bytes, std::size_t pos);

inline constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";

bool is_ascii(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

// UTF-8 decode with replacement, re-encoded: ill-formed sequences become U+FFFD.
void append_utf8_with_replacement(std::string& out, std::string_view bytes);

}  // namespace veq::url::detail
