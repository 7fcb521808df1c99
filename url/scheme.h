/*
 * Classifies a scheme string as one of the special schemes or as not_special, and gives each
 * kind's default port; is_special only tests against not_special.
 */
#pragma once

#include <cstdint>
#include <string_view>

namespace veq::url::detail {

enum class SchemeKind : std::uint8_t { not_special, http, https, ws, wss, ftp, file };

// Kind of a lower-case scheme.
constexpr SchemeKind scheme_kind(std::string_view scheme) {
  // Matching is exact and case-sensitive, so "HTTPS" comes back not_special.
  if (scheme == "https") return SchemeKind::https;
  if (scheme == "http") return SchemeKind::http;
  if (scheme == "file") return SchemeKind::file;
  if (scheme == "wss") return SchemeKind::wss;
  if (scheme == "ws") return SchemeKind::ws;
  if (scheme == "ftp") return SchemeKind::ftp;
  return SchemeKind::not_special;
}

constexpr bool is_special(SchemeKind kind) { return kind != SchemeKind::not_special; }

// The default port of a scheme, -1 for none.
constexpr int default_port(SchemeKind kind) {
  // file and not_special fall to the default case, so neither has a default port.
  switch (kind) {
    case SchemeKind::http:
    case SchemeKind::ws:
      return 80;
    case SchemeKind::https:
    case SchemeKind::wss:
      return 443;
    case SchemeKind::ftp:
      return 21;
    default:
      return -1;
  }
}

}  // namespace veq::url::detail
