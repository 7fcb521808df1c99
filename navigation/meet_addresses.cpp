#include "navigation/meet_addresses.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "base/fatal.h"

namespace veq::navigation {
namespace {

constexpr std::string_view ROOM_SEGMENT = "meeting";
constexpr std::string_view ROOM_PATH_PREFIX = "/meeting/";
constexpr std::string_view ROOM_QUERY = "?client=desktop&join=1";
constexpr std::string_view BROWSER_ROOM_QUERY = "?join=1";
constexpr std::size_t SHORTEST_CODE = 3;
constexpr std::size_t LONGEST_CODE = 128;

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool is_ascii_letter_or_digit(char c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The code points with the Unicode White_Space property (PropList.txt, unchanged since 6.3).
bool is_white_space(UChar32 c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// Strips characters with the Unicode White_Space property from both ends. Bytes that are no
// valid UTF-8 are kept, so they reach the code check and fail there.
std::string_view trim_white_space(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t start = -1, end = 0;  // of the kept part: first kept byte, past the last
  for (std::int32_t at = 0; at < length;) {
    std::int32_t next = at;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (c < 0 || !is_white_space(c)) {
      if (start < 0) start = at;
      end = next;
    }
    at = next;
  }
  if (start < 0) return text.substr(0, 0);
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

bool is_meeting_code(std::string_view candidate) {
  if (candidate.size() < SHORTEST_CODE || candidate.size() > LONGEST_CODE) return false;
  if (!is_ascii_letter_or_digit(candidate.front())) return false;
  return std::ranges::all_of(
      candidate, [](char c) { return is_ascii_letter_or_digit(c) || c == '-' || c == '_'; });
}

// The part of a room link that names the room, or nothing when the link is no room link of
// the service. Links that carry a parameter named "host" are refused whatever its value.
std::optional<std::string> code_from_link(const url::Url& link) {
  if (!is_allowed_meet_url(link)) return std::nullopt;
  const auto pairs = url::parse_form_urlencoded(link.query().value_or(""));
  if (std::ranges::any_of(pairs, [](const auto& pair) { return pair.first == "host"; })) {
    return std::nullopt;
  }
  // A link names a room only when its path, as the engine sends it, is the room's plainly.
  const std::string path = url::normalized_path(link);
  if (!path.starts_with(ROOM_PATH_PREFIX)) return std::nullopt;
  std::string code = path.substr(ROOM_PATH_PREFIX.size());
  while (code.ends_with('/')) code.pop_back();
  return code;
}

// Nine typed digits are the service's numeric code, written in three groups.
std::string group_typed_digits(std::string_view code) {
  if (code.size() != 9 || !std::ranges::all_of(code, is_ascii_digit)) return std::string(code);
  std::string grouped(code.substr(0, 3));
  grouped.append("-").append(code.substr(3, 3)).append("-").append(code.substr(6, 3));
  return grouped;
}

}  // namespace

url::Url meet_page_url(std::string_view path) {
  std::string text(MEET_ORIGIN);
  text.append(path);
  auto parsed = url::Url::parse(text);
  if (!parsed) {
    // Only a malformed build-time host gets here; going on without the address would hide it.
    veq_fatal("VEQ Meet: internal error: no valid address from the meeting host '%s'",
              VEQ_MEET_HOST);
  }
  return *std::move(parsed);
}

url::Url desktop_url(std::string_view page_name) {
  std::string path("/desktop/");
  path.append(page_name);
  return meet_page_url(path);
}

std::optional<url::Url> room_url(std::string_view text) {
  // ICU's UTF-8 macros index with int32_t.
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::nullopt;
  }
  const std::string_view trimmed = trim_white_space(text);
  std::string code;
  if (auto link = url::Url::parse(trimmed)) {
    auto from_link = code_from_link(*link);
    if (!from_link || !is_meeting_code(*from_link)) return std::nullopt;
    code = *std::move(from_link);
  } else {
    if (!is_meeting_code(trimmed)) return std::nullopt;
    code = group_typed_digits(trimmed);
  }
  std::string address(MEET_ORIGIN);
  address.append(ROOM_PATH_PREFIX).append(code).append(ROOM_QUERY);
  return url::Url::parse(address);
}

std::optional<url::Url> browser_room_url(std::string_view text) {
  auto room = room_url(text);
  if (room) room->set_search(BROWSER_ROOM_QUERY);
  return room;
}

std::optional<std::string> room_path_code(const url::Url& address) {
  for (const auto& path : url::routed_paths(address)) {
    const std::string_view rest = std::string_view(path).substr(1);
    const auto end = rest.find('/');
    if (url::case_folded(rest.substr(0, end)) != ROOM_SEGMENT) continue;
    return end == std::string_view::npos ? std::string() : std::string(rest.substr(end + 1));
  }
  return std::nullopt;
}

std::optional<url::Url> browser_room_of_page(const url::Url& page) {
  if (!is_allowed_meet_url(page)) return std::nullopt;
  const auto code = room_path_code(page);
  if (!code || !is_meeting_code(*code)) return std::nullopt;
  std::string address(MEET_ORIGIN);
  address.append(ROOM_PATH_PREFIX).append(*code).append(BROWSER_ROOM_QUERY);
  return url::Url::parse(address);
}

bool is_allowed_meet_url(const url::Url& address) {
  return address.scheme() == "https" && address.has_host() && address.host() == MEET_HOST &&
         !address.port().has_value() && address.username().empty() && !address.has_password();
}

}  // namespace veq::navigation
