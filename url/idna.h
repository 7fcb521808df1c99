#pragma once

#include <string>
#include <string_view>

namespace veq::url::detail {

// Unicode ToASCII (UTS #46) of a non-ASCII domain with the URL Standard's non-strict flags:
// CheckBidi and CheckJoiners on; CheckHyphens, UseSTD3ASCIIRules, Transitional_Processing and
// VerifyDnsLength off. Appends the ASCII result to `out`; false on failure.
bool append_domain_to_ascii(std::string& out, std::string_view utf8_domain);

}  // namespace veq::url::detail
