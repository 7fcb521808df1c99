#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "navigation/meet_addresses.h"
#include "url/url.h"

namespace veq::testing {

// Parses an address that a test writes out; a typo in a test fails that test loudly.
inline url::Url parse_url(std::string_view text) {
  auto parsed = url::Url::parse(text);
  if (!parsed) throw std::invalid_argument("test address does not parse: " + std::string(text));
  return *std::move(parsed);
}

// The addresses as text, so that a failed comparison shows them.
inline std::vector<std::string> hrefs(const std::vector<url::Url>& addresses) {
  std::vector<std::string> texts;
  for (const auto& address : addresses) texts.push_back(address.href());
  return texts;
}

inline const std::string ORIGIN(navigation::MEET_ORIGIN);
inline const std::string HOST(navigation::MEET_HOST);
inline const std::string LAUNCHER = "veqapp://localhost/";

inline std::string room(std::string_view code) {
  return ORIGIN + "/meeting/" + std::string(code) + "?client=desktop&join=1";
}

}  // namespace veq::testing
