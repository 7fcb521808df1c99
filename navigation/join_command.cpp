#include "navigation/join_command.h"

#include <string>
#include <utility>
#include <vector>

#include "main-window/main_window.h"
#include "navigation/meet_addresses.h"

namespace veq::navigation {
namespace {

constexpr std::string_view NOT_PERMITTED = "Ruxsat berilmagan";
constexpr std::string_view BAD_CODE_OR_LINK = "Uchrashuv kodi yoki Meet havolasini tekshiring.";
constexpr std::string_view BAD_CODE = "Uchrashuv kodini tekshiring.";
constexpr std::string_view BROWSER_FAILED = "Brauzer ochilmadi.";
constexpr std::string_view UNKNOWN_ACTION = "Noma\u2019lum amal";

shell::Status fail(std::string_view message) { return shell::Error{std::string(message)}; }

shell::Status join(shell::Window& caller, std::string_view value) {
  const auto room = room_url(value);
  if (!room) return fail(BAD_CODE_OR_LINK);
  return caller.navigate(*room);
}

shell::Status open_in_browser(shell::AppHandle app, shell::Window& caller, std::string_view value) {
  // No code means the sign-in, which starts on the service's connect page in the window.
  if (value.empty()) return caller.navigate(desktop_url("connect"));
  const auto room = browser_room_url(value);
  if (!room) return fail(BAD_CODE);
  if (!app.open_in_browser(*room)) return fail(BROWSER_FAILED);
  return {};
}

shell::Status open_account(shell::Window& caller) {
  return caller.navigate(meet_page_url("/dashboard"));
}

}  // namespace

shell::Status open_meet(shell::AppHandle app, shell::Window& caller, std::string_view action,
                        std::string_view value) {
  // Caller and page come first, so a service page learns nothing about the actions.
  if (caller.label() != main_window::LABEL) return fail(NOT_PERMITTED);
  const auto current = caller.current_url();
  if (!current) return current.error();
  if (is_allowed_meet_url(*current)) return fail(NOT_PERMITTED);

  if (action == "join") return join(caller, value);
  if (action == "browser") return open_in_browser(app, caller, value);
  if (action == "account") return open_account(caller);
  return fail(UNKNOWN_ACTION);
}

shell::CommandSpec open_meet_command() {
  return shell::CommandSpec{
      .name = "open_meet",
      .text_arguments = {"action", "value"},
      .run =
          [](shell::AppHandle app, shell::Window& caller,
             const std::vector<std::string>& arguments) {
            // The bridge has checked that both text arguments are present, in this order.
            return open_meet(std::move(app), caller, arguments[0], arguments[1]);
          },
  };
}

}  // namespace veq::navigation
