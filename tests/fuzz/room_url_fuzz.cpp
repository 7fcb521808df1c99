// libFuzzer target for room_url: whatever a user types or a link carries, the answer is either
// nothing or a room address of the service, of one exact shape, that maps to itself again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "navigation/meet_addresses.h"

namespace {

using veq::navigation::MEET_ORIGIN;

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "%s\n  input:  \"%.*s\"\n  detail: \"%.*s\"\n", what,
               static_cast<int>(input.size()), input.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

bool is_code_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '_';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto room = veq::navigation::room_url(input);
  if (!room) return 0;

  const std::string& href = room->href();
  if (!veq::navigation::is_allowed_meet_url(*room)) fail("room outside the service", input, href);

  // The one shape: MEET_ORIGIN/meeting/<code>?client=desktop&join=1, with a code of 3 to 128
  // letters, digits, "-" and "_" that starts with a letter or digit.
  const std::string prefix = std::string(MEET_ORIGIN) + "/meeting/";
  constexpr std::string_view QUERY = "?client=desktop&join=1";
  if (!href.starts_with(prefix) || !href.ends_with(QUERY) ||
      href.size() < prefix.size() + QUERY.size()) {
    fail("room address of another shape", input, href);
  }
  const std::string_view code =
      std::string_view(href).substr(prefix.size(), href.size() - prefix.size() - QUERY.size());
  if (code.size() < 3 || code.size() > 128 || code.front() == '-' || code.front() == '_') {
    fail("code of the wrong length or start", input, code);
  }
  for (const char c : code) {
    if (!is_code_character(c)) fail("code with a character outside the set", input, code);
  }

  // A room address is itself a room link: it must name the very same room.
  const auto again = veq::navigation::room_url(href);
  if (!again || again->href() != href) {
    fail("room address does not map to itself", input, again ? again->href() : "<nothing>");
  }
  // So must the code alone, unless it is nine digits that the user typed without groups.
  const auto from_code = veq::navigation::room_url(code);
  if (!from_code) fail("code of a room address is refused", input, code);
  if (from_code->href() != href && code.size() != 9) {
    fail("code alone gives another room", input, from_code->href());
  }
  return 0;
}
