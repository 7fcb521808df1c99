/*
 * Decides whether the calling window may speak a text to its screen readers, and wraps that
 * decision as the "announce" command the script bridge can call. Every refusal comes back as an
 * error; only an allowed, non-empty text reaches the window's announce.
 */
#include "app/announce_command.h"

#include <string>
#include <vector>

#include "main-window/main_window.h"
#include "navigation/meet_addresses.h"

namespace veq::app {

namespace {

constexpr std::string_view NOT_PERMITTED = "Ruxsat berilmagan";

}  // namespace

shell::Status announce(shell::Window& caller, std::string_view text) {
  // A page of the service never speaks in the program's voice.
  if (caller.label() != main_window::LABEL) return shell::Error{std::string(NOT_PERMITTED)};
  // An address that cannot be read is refused with that read's own error. A window showing a page
  // of the service gets the same refusal text as a window that is not the main one.
  const auto current = caller.current_url();
  if (!current) return current.error();
  if (navigation::is_allowed_meet_url(*current)) return shell::Error{std::string(NOT_PERMITTED)};
  if (text.empty()) return shell::Error{"nothing to announce"};
  return caller.announce(std::string(text));
}

shell::CommandSpec announce_command() {
  return shell::CommandSpec{
      .name = "announce",
      .text_arguments = {"text"},
      .run =
          [](shell::AppHandle, shell::Window& caller, const std::vector<std::string>& arguments) {
            // The one text argument the spec declares, "text", arrives as the first entry.
            return announce(caller, arguments[0]);
          },
  };
}

}  // namespace veq::app
