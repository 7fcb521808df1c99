#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace veq::url::detail {

// A percent-encode set: which ASCII bytes get escaped. Every non-ASCII code point is in every
// set, so only the ASCII half needs a table.
class EncodeSet {
 public:
  constexpr bool contains(unsigned char byte) const {
    return byte >= 0x80 || ((bits_[byte >> 6] >> (byte & 63)) & 1) != 0;
  }
  constexpr EncodeSet with(std::string_view extra) const {
    EncodeSet result = *this;
    for (const char c : extra) result.add(static_cast<unsigned char>(c));
    return result;
  }
  constexpr EncodeSet with_range(unsigned char first, unsigned char last) const {
    EncodeSet result = *this;
    for (unsigned c = first; c <= last; ++c) result.add(static_cast<unsigned char>(c));
    return result;
  }
  static constexpr EncodeSet c0_control() {
    EncodeSet set;
    for (unsigned char c = 0; c < 0x20; ++c) set.add(c);
    set.add(0x7F);
    return set;
  }

 private:
  constexpr void add(unsigned char byte) { bits_[byte >> 6] |= std::uint64_t{1} << (byte & 63); }
  std::array<std::uint64_t, 2> bits_{};
};

inline constexpr EncodeSet C0_CONTROL_SET = EncodeSet::c0_control();
inline constexpr EncodeSet FRAGMENT_SET = C0_CONTROL_SET.with(" \"<>`");
inline constexpr EncodeSet QUERY_SET = C0_CONTROL_SET.with(" \"#<>");
inline constexpr EncodeSet SPECIAL_QUERY_SET = QUERY_SET.with("'");
inline constexpr EncodeSet PATH_SET = QUERY_SET.with("?^`{}");
inline constexpr EncodeSet USERINFO_SET = PATH_SET.with("/:;=@|").with_range('[', ']');
inline constexpr EncodeSet COMPONENT_SET = USERINFO_SET.with("+,").with_range('$', '&');
inline constexpr EncodeSet FORM_URLENCODED_SET = COMPONENT_SET.with("!~").with_range('\'', ')');

void append_percent_encoded_byte(std::string& out, unsigned char byte);

// UTF-8 percent-encodes `input` with `set` onto `out`. Ill-formed UTF-8 is taken as U+FFFD, as
// decoding the input into a scalar value string would.
void append_percent_encoded(std::string& out, std::string_view input, const EncodeSet& set);

// The form serializer's variant: as above, but U+0020 becomes "+".
void append_form_encoded(std::string& out, std::string_view input);

inline bool is_hex_digit(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
int hex_value(unsigned char c);

// Percent-decodes bytes; "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace veq::url::detail
