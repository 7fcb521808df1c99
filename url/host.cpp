/*
 * Turns a URL's host text into its serialised form. Text starting with '[' goes to the IPv6
 * parser, and opaque hosts are only checked and percent-encoded. Other hosts are percent-decoded
 * when needed, then lower-cased or converted by ToASCII, and checked for forbidden domain code
 * points. A host whose last label is a number is then reparsed as IPv4. Every path appends to the
 * caller's string and, on failure, leaves it at its former length.
 */
#include "url/host.h"

#include "url/idna.h"
#include "url/ip_address.h"
#include "url/percent_encoding.h"
#include "url/utf8.h"

namespace veq::url::detail {
namespace {

bool is_forbidden_host_code_point(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_code_point(unsigned char c) {
  // Domains also refuse every C0 control, '%' and DEL, so escapes that decode to such bytes are
  // rejected here.
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool append_opaque_host(std::string& out, std::string_view input) {
  for (const char c : input) {
    // Any forbidden byte fails the whole host before anything is appended.
    if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return false;
  }
  append_percent_encoded(out, input, C0_CONTROL_SET);
  return true;
}

bool append_ipv6_host(std::string& out, std::string_view input) {
  // The caller has seen the leading '['; the closing bracket must be the last byte, and only the
  // text between the two is parsed.
  if (input.back() != ']') return false;
  const auto address = parse_ipv6(input.substr(1, input.size() - 2));
  if (!address) return false;
  out.push_back('[');
  append_ipv6(out, *address);
  out.push_back(']');
  return true;
}

// The domain parser (non-strict) on a percent-decoded domain. An ASCII domain is only
// lower-cased: the Standard keeps it whatever ToASCII would say about it.
bool append_domain(std::string& out, std::string_view domain) {
  if (is_ascii(domain)) {
    for (const char c : domain) {
      out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
    }
    return true;
  }
  return is_valid_utf8(domain) && append_domain_to_ascii(out, domain);
}

}  // namespace

bool append_parsed_host(std::string& out, std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') return append_ipv6_host(out, input);
  if (is_opaque) return append_opaque_host(out, input);

  const std::size_t start = out.size();
  // Decoding only when a '%' appears avoids a copy when nothing is escaped.
  const bool escaped = input.find('%') != std::string_view::npos;
  const bool ok = escaped ? append_domain(out, percent_decode(input)) : append_domain(out, input);
  const std::string_view ascii = std::string_view(out).substr(start);
  // An empty result fails, so a non-opaque host cannot be empty.
  bool valid = ok && !ascii.empty();
  for (std::size_t i = 0; valid && i < ascii.size(); ++i) {
    valid = !is_forbidden_domain_code_point(static_cast<unsigned char>(ascii[i]));
  }
  if (!valid) {
    out.resize(start);
    return false;
  }
  if (!ends_in_number(ascii)) return true;
  const auto address = parse_ipv4(ascii);
  out.resize(start);
  if (!address) return false;
  append_ipv4(out, *address);
  return true;
}

}  // namespace veq::url::detail
