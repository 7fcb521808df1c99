#pragma once

#include <cstdint>
#include <string_view>

namespace veq::url::detail {

enum class SchemeKind : std::uint8_t { kNotSpecial, kHttp, kHttps, kWs, kWss, kFtp, kFile };

// Kind of a lower-case scheme.
constexpr SchemeKind scheme_kind(std::string_view scheme) {
  if (scheme == "https") return SchemeKind::kHttps;
  if (scheme == "http") return SchemeKind::kHttp;
  if (scheme == "file") return SchemeKind::kFile;
  if (scheme == "wss") return SchemeKind::kWss;
  if (scheme == "ws") return SchemeKind::kWs;
  if (scheme == "ftp") return SchemeKind::kFtp;
  return SchemeKind::kNotSpecial;
}

constexpr bool is_special(SchemeKind kind) { return kind != SchemeKind::kNotSpecial; }

// The default port of a scheme, -1 for none.
constexpr int default_port(SchemeKind kind) {
  switch (kind) {
    case SchemeKind::kHttp:
    case SchemeKind::kWs:
      return 80;
    case SchemeKind::kHttps:
    case SchemeKind::kWss:
      return 443;
    case SchemeKind::kFtp:
      return 21;
    default:
      return -1;
  }
}

}  // namespace veq::url::detail
