/*
 * Builds the main window from the configuration's first window entry and hooks up its page events.
 * One WindowNotices is shared by page changes, load failures and page recovery, alongside the
 * capture, unresponsive, context menu, media and download handlers. After the window exists, it
 * keeps the site-data note, handles deep links and creates the tray. Any error returns at once and
 * skips the steps after it.
 */
#include "app/setup_app.h"

#include <memory>
#include <utility>

#include "app/context_menu.h"
#include "app/desktop_marker_script.h"
#include "app/load_failure.h"
#include "app/page_recovery.h"
#include "app/screen_in_meetings.h"
#include "app/site_data_notice.h"
#include "app/tray.h"
#include "app/window_notices.h"
#include "navigation/deep_link_router.h"
#include "navigation/navigation_policy.h"
#include "navigation/page_permissions.h"

namespace veq::app {

shell::Status setup_app(shell::SetupContext& app) {
  const auto& config = app.config();
  // Only the first entry is used; any further entries are ignored.
  if (config.windows.empty()) return shell::Error{"the configuration has no window"};
  const shell::WindowEntry& entry = config.windows.front();

  // The marker script checks the origin itself, so it goes to every page. One BrowserOpener made
  // here serves each hand-off of the authorization page and is given the time of each call.
  auto builder = app.window_builder(entry);
  if (!builder) return builder.error();
  (*builder)->add_init_script(std::string(DESKTOP_MARKER_SCRIPT));
  (*builder)->on_new_window(navigation::deny_new_window);
  (*builder)->on_navigation(navigation::allow_navigation);
  (*builder)->send_to_browser(
      navigation::authorization_page(),
      [opener = std::make_shared<navigation::BrowserOpener>(app.handle())](const url::Url& target) {
        (*opener)(target, navigation::BrowserOpener::Clock::now());
      });
  // Sharing one WindowNotices lets failures, recovery and page changes decide together what the
  // single bar shows.
  auto notices = std::make_shared<WindowNotices>(app.handle());
  (*builder)->on_page_shown([notices](shell::Window& window, const url::Url& page) {
    notices->page_shown(window, page);
  });
  (*builder)->on_load_failed(
      [handle = app.handle(), notices](shell::Window& window, const shell::LoadFailure& failure) {
        handle_load_failure(handle, *notices, window, failure);
      });
  (*builder)->on_page_lost([recovery = std::make_shared<PageRecovery>(app.handle(), notices)](
                               shell::Window& window, const shell::PageLost& lost) {
    // The time is taken at each fault, so run gaps measure the real time between faults.
    recovery->page_lost(window, lost, PageRecovery::Clock::now());
  });
  (*builder)->on_capture_changed(
      [handle = app.handle(), screen = std::make_shared<ScreenInMeetings>()](
          shell::Window& window, const shell::CaptureState& capture) {
        screen->capture_changed(handle, window.label(), capture);
      });
  // A page that does not answer is ended; its end then goes to the recovery above.
  (*builder)->on_page_unresponsive(UNANSWERED_PAGE_LIMIT, [](shell::Window& window) {
    // The process is ended without waiting on its result; its end reaches on_page_lost like a
    // crash.
    static_cast<void>(window.end_page_process());
  });
  (*builder)->on_context_menu(context_menu_items);
  (*builder)->on_media_request(navigation::allow_media);
  (*builder)->on_download(navigation::allow_download);
  auto window = (*builder)->build();
  if (!window) return window.error();
  // The note is kept only when the engine reports a folder it refused.
  if (auto note = site_data_notice(app.site_data())) notices->keep_note(**window, std::move(*note));

  // Listen before reading the start list: a link is then seen exactly once, by one or the other.
  app.on_open_urls([handle = app.handle()](const std::vector<url::Url>& links) {
    for (const auto& link : links) navigation::handle_deep_link(handle, link);
  });
  // Links present at start come after the listener is in place.
  auto start_links = app.current_deep_links();
  if (!start_links) return start_links.error();
  for (auto& link : *start_links) navigation::handle_deep_link(app.handle(), std::move(link));

  // The tray goes last; create_tray tolerates its own failure, so setup still returns success.
  create_tray(app);
  return {};
}

}  // namespace veq::app
