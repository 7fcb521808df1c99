#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veq::url::detail {

using Ipv6Address = std::array<std::uint16_t, 8>;

// The ends-in-a-number checker: whether a domain must be read as an IPv4 address.
bool ends_in_number(std::string_view domain);

// The IPv4 parser (decimal, octal and hex parts, one to four of them); nothing on failure.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);
void append_ipv4(std::string& out, std::uint32_t address);

// The IPv6 parser, for the text between the brackets; nothing on failure.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);
// Without brackets, with the longest run of zero pieces compressed.
void append_ipv6(std::string& out, const Ipv6Address& address);

}  // namespace veq::url::detail
