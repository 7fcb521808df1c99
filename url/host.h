#pragma once

#include <string>
#include <string_view>

namespace veq::url::detail {

// The host parser followed by the host serializer: appends the serialised host to `out` and
// returns true, or returns false (leaving `out` as it was) when the input is no valid host.
// `is_opaque` is set for URLs that are not special.
bool append_parsed_host(std::string& out, std::string_view input, bool is_opaque);

}  // namespace veq::url::detail
