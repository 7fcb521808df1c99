#include "navigation/deep_link_router.h"

#include <string>

#include "base/identity.h"
#include "main-window/main_window.h"
#include "navigation/meet_addresses.h"

namespace veq::navigation {
namespace {

// A meeting in progress is never replaced by a link; the window only comes forward.
bool is_in_meeting(const url::Url& current) { return room_path_code(current).has_value(); }

std::string_view without_leading_slashes(std::string_view path) {
  while (path.starts_with('/')) path.remove_prefix(1);
  return path;
}

void go_to(shell::Window& window, const url::Url& target) {
  // A navigation that cannot be posted still brings the window forward.
  static_cast<void>(window.navigate(target));
  main_window::show_window(window);
}

void open_meeting(shell::Window& window, const url::Url& current, const url::Url& link) {
  const auto room = room_url(without_leading_slashes(link.path()));
  if (!room) return;
  if (is_in_meeting(current)) {
    main_window::show_window(window);
    return;
  }
  go_to(window, *room);
}

void start_sign_in(shell::Window& window, const url::Url& current, const url::Url& link) {
  if (is_in_meeting(current)) {
    main_window::show_window(window);
    return;
  }
  auto connect = desktop_url("connect");
  // The service sends the user on to the room once signed in; a bad code is left out.
  if (const auto room = room_url(without_leading_slashes(link.path()))) {
    const std::string next = std::string(room->path()) + "?join=1";
    connect.set_search(url::serialize_form_urlencoded({{"next", next}}));
  }
  go_to(window, connect);
}

void finish_sign_in(shell::Window& window, const url::Url& current, const url::Url& link) {
  if (link.path() != "/callback") return;
  // Only the sign-in that this window started, on the connect page, may be finished.
  if (!is_allowed_meet_url(current) || current.path() != "/desktop/connect") return;
  auto finish = desktop_url("finish");
  if (const auto query = link.query()) {
    // The leading "#" keeps an empty query as an empty fragment; the setter clears the
    // fragment when given nothing at all.
    finish.set_hash("#" + std::string(*query));
  }
  go_to(window, finish);
}

}  // namespace

void handle_deep_link(shell::AppHandle app, url::Url link) {
  if (link.scheme() != VEQ_LINK_SCHEME) return;
  if (link.port() || !link.username().empty() || link.has_password()) return;
  const auto window = app.window(main_window::LABEL);
  if (!window) return;
  const auto current = window->current_url();
  if (!current) return;
  if (!link.has_host()) return;

  const std::string_view route = link.host();
  if (route == "meeting") {
    open_meeting(*window, *current, link);
  } else if (route == "signin") {
    start_sign_in(*window, *current, link);
  } else if (route == "open") {
    main_window::show_window(*window);
  } else if (route == "auth") {
    finish_sign_in(*window, *current, link);
  }
}

}  // namespace veq::navigation
