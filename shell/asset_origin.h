#pragma once

#include <string_view>

namespace veq::shell {

// The application's own origin, from which the shell serves the compiled-in pages.
inline constexpr std::string_view kAssetScheme = "veqapp";
inline constexpr std::string_view kAssetHost = "localhost";
inline constexpr std::string_view kAssetOriginRoot = "veqapp://localhost/";

}  // namespace veq::shell
