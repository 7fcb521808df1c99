#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "navigation/meet_addresses.h"
#include "url/url.h"

namespace veq::testing {

// Parses an address that a test writes out; a typo in a test fails that test loudly.
inline url::Url parse_url(std::string_view text) {
  auto parsed = url::Url::parse(text);
  if (!parsed) throw std::invalid_argument("test address does not parse: " + std::string(text));
  return *std::move(parsed);
}

inline const std::string ORIGIN(navigation::MEET_ORIGIN);
inline const std::string HOST(navigation::MEET_HOST);
inline const std::string LAUNCHER = "veqapp://localhost/";

inline std::string room(std::string_view code) {
  return ORIGIN + "/meeting/" + std::string(code) + "?client=desktop&join=1";
}

}  // namespace veq::testing
