// application/x-www-form-urlencoded parsing and serialising.
#include "url/percent_encoding.h"
#include "url/url.h"
#include "url/utf8.h"

namespace veq::url {
namespace {

std::string decode_form_part(std::string_view bytes) {
  // '+' becomes a space before percent-decoding, so "a+b%2B" decodes to "a b+".
  std::string plus_as_space(bytes);
  for (char& c : plus_as_space) {
    if (c == '+') c = ' ';
  }
  std::string decoded;
  detail::append_utf8_with_replacement(decoded, detail::percent_decode(plus_as_space));
  return decoded;
}

}  // namespace

NameValueList parse_form_urlencoded(std::string_view input) {
  NameValueList output;
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('&', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view bytes = input.substr(start, end - start);
    start = end + 1;
    // Empty sequences are skipped, so "a&&b" gives two pairs; the loop runs up to size inclusive,
    // so the text after the last '&' is read.
    if (bytes.empty()) continue;
    const std::size_t equals = bytes.find('=');
    const std::string_view name = bytes.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : bytes.substr(equals + 1);
    output.emplace_back(decode_form_part(name), decode_form_part(value));
  }
  return output;
}

std::string serialize_form_urlencoded(const NameValueList& pairs) {
  std::string output;
  for (const auto& [name, value] : pairs) {
    if (!output.empty()) output.push_back('&');
    detail::append_form_encoded(output, name);
    // '=' is always written, so a pair parsed from "a" serialises as "a=".
    output.push_back('=');
    detail::append_form_encoded(output, value);
  }
  return output;
}

}  // namespace veq::url
