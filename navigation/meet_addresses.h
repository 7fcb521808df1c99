#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/identity.h"
#include "url/url.h"

namespace veq::navigation {

// The one host the program treats as the meeting service, fixed when the program is built.
inline constexpr std::string_view MEET_HOST = VEQ_MEET_HOST;
inline constexpr std::string_view MEET_ORIGIN = VEQ_MEET_ORIGIN;

// MEET_ORIGIN + path, for a constant path that begins with "/".
url::Url meet_page_url(std::string_view path);

// MEET_ORIGIN + "/desktop/" + page_name. The name is inserted as it is; callers pass only
// constant page names such as "connect" and "finish".
url::Url desktop_url(std::string_view page_name);

// The room address for a meeting code, or for a link to a room of the service, typed by a user
// or carried by a link; nothing when the text is neither. Every rejection looks the same.
std::optional<url::Url> room_url(std::string_view text);

// The same room in the form the default browser gets it: without the desktop client's
// parameter, as MEET_ORIGIN + "/meeting/" + code + "?join=1".
std::optional<url::Url> browser_room_url(std::string_view text);

// The room rule, for a page the window shows: what follows the segment "meeting" in the
// address's path under any reading a lenient server may make of it (url::routed_paths, the
// segment compared as url::case_folded has it), so that a room spelled otherwise still counts
// (empty when nothing follows); nothing when no reading begins so. Neither the origin nor the
// code is looked at. A link names a room only when spelled plainly (room_url).
std::optional<std::string> room_path_code(const url::Url& address);

// The room a page of the service shows (room_path_code), in the form the default browser gets
// it, MEET_ORIGIN + "/meeting/" + code + "?join=1"; nothing for any other page, or when what
// follows is no meeting code.
std::optional<url::Url> browser_room_of_page(const url::Url& page);

// Whether the address belongs to the meeting service: https, exactly MEET_HOST, no port and no
// user information. Path, query and fragment do not matter.
bool is_allowed_meet_url(const url::Url& address);

}  // namespace veq::navigation
