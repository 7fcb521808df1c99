/*
 * Turns a failed load into a notice. load_failure_text picks the Uzbek text for the kind of error.
 * handle_load_failure passes that text to WindowNotices as a problem with a retry button, then
 * sends the window to the launcher.
 */
#include "app/load_failure.h"

#include <string>

#include "app/window_texts.h"
#include "navigation/meet_addresses.h"
#include "shell/local_pages.h"

namespace veq::app {

// Name resolution and connection failures share the network text; a value outside the named cases
// falls back to the general text.
std::optional<std::string_view> load_failure_text(shell::LoadError error) {
  switch (error) {
    case shell::LoadError::cancelled:
      return std::nullopt;
    case shell::LoadError::name_not_resolved:
    case shell::LoadError::connection_failed:
      return LOAD_FAILED_NETWORK;
    case shell::LoadError::timed_out:
      return LOAD_FAILED_TIMEOUT;
    case shell::LoadError::certificate_refused:
      return LOAD_FAILED_CERTIFICATE;
    case shell::LoadError::other:
      return LOAD_FAILED_OTHER;
  }
  return LOAD_FAILED_OTHER;
}

void handle_load_failure(const shell::AppHandle& app, WindowNotices& notices, shell::Window& window,
                         const shell::LoadFailure& failure) {
  const auto text = load_failure_text(failure.error);
  // A cancelled load, which has no text, or a target outside the service leaves the window
  // untouched.
  if (!text || !navigation::is_allowed_meet_url(failure.target)) return;
  // The problem is shown before the launcher is loaded, so when the launcher's page_shown arrives
  // WindowNotices already holds it and keeps it on show.
  notices.show_problem(window,
                       shell::Notice{.text = std::string(*text),
                                     .action_label = std::string(RETRY_ACTION),
                                     .on_action =
                                         [app, label = window.label(), target = failure.target] {
                                           // The retry holds the window's label rather than the
                                           // window and looks it up when pressed; a window gone by
                                           // then is left alone.
                                           if (auto shown = app.window(label)) {
                                             static_cast<void>(shown->navigate(target));
                                           }
                                         },
                                     .on_dismiss = {}});
  // A load that started on the launcher leaves the window there; with no known page the launcher
  // is loaded.
  if (!failure.page || !shell::is_local_asset_url(*failure.page)) {
    static_cast<void>(window.navigate(shell::asset_root_url()));
  }
}

}  // namespace veq::app
