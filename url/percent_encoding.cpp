/*
 * Percent-encodes text onto an output string and decodes it back. Bytes outside the given set are
 * copied in unchanged runs. An ASCII byte in the set becomes one "%XX". A non-ASCII byte starts a
 * UTF-8 sequence that is escaped whole, or as the bytes of U+FFFD when ill-formed. The form
 * variant writes a space as "+", and decoding turns only complete two-digit escapes back into
 * bytes.
 */
#include "url/percent_encoding.h"

#include "url/utf8.h"

namespace veq::url::detail {
namespace {

void append_code_point_escaped(std::string& out, std::string_view input, std::size_t& i) {
  const Utf8Step step = decode_utf8_step(input, i);
  const std::string_view bytes =
      step.valid() ? input.substr(i, step.length) : REPLACEMENT_CHARACTER;
  for (const char c : bytes) append_percent_encoded_byte(out, static_cast<unsigned char>(c));
  i += step.length;
}

}  // namespace

void append_percent_encoded_byte(std::string& out, unsigned char byte) {
  static constexpr char HEX[] = "0123456789ABCDEF";
  const char escaped[3] = {'%', HEX[byte >> 4], HEX[byte & 15]};
  out.append(escaped, 3);
}

void append_percent_encoded(std::string& out, std::string_view input, const EncodeSet& set) {
  // run marks the start of the bytes that have not been copied yet; they go out in one append
  // before each escape and once at the end.
  std::size_t run = 0;
  std::size_t i = 0;
  while (i < input.size()) {
    const auto byte = static_cast<unsigned char>(input[i]);
    if (!set.contains(byte)) {
      ++i;
      continue;
    }
    out.append(input.data() + run, i - run);
    if (byte < 0x80) {
      append_percent_encoded_byte(out, byte);
      ++i;
    } else {
      append_code_point_escaped(out, input, i);
    }
    run = i;
  }
  out.append(input.data() + run, i - run);
}

void append_form_encoded(std::string& out, std::string_view input) {
  std::size_t i = 0;
  while (i < input.size()) {
    const auto byte = static_cast<unsigned char>(input[i]);
    if (byte == ' ') {
      out.push_back('+');
      ++i;
    } else if (!FORM_URLENCODED_SET.contains(byte)) {
      out.push_back(static_cast<char>(byte));
      ++i;
    } else if (byte < 0x80) {
      append_percent_encoded_byte(out, byte);
      ++i;
    } else {
      append_code_point_escaped(out, input, i);
    }
  }
}

// The caller must pass a hex digit; for 'B', 'b' - 'a' + 10 gives 11.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (c | 0x20) - 'a' + 10;
}

std::string percent_decode(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    const auto byte = static_cast<unsigned char>(input[i]);
    // The i + 2 bound requires both digits to be present: "%41" becomes "A", while "%4" at the end
    // stays as it is.
    if (byte == '%' && i + 2 < input.size() &&
        is_hex_digit(static_cast<unsigned char>(input[i + 1])) &&
        is_hex_digit(static_cast<unsigned char>(input[i + 2]))) {
      output.push_back(static_cast<char>(hex_value(static_cast<unsigned char>(input[i + 1])) * 16 +
                                         hex_value(static_cast<unsigned char>(input[i + 2]))));
      i += 2;
    } else {
      output.push_back(static_cast<char>(byte));
    }
  }
  return output;
}

}  // namespace veq::url::detail
