#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "app/window_notices.h"
#include "shell/app_handle.h"
#include "shell/setup.h"
#include "shell/window.h"
#include "url/url.h"

namespace veq::app {

// A fault that comes within this time of the one before it continues a run of faults.
inline constexpr std::chrono::seconds FAULT_RUN_GAP{30};
// The most pages a run of faults loads by itself; later faults of the run load nothing.
inline constexpr int FAULT_RUN_LOADS = 3;

// How long a page may leave the window unanswered before its process is ended and the window
// recovers as from a crash. The engine itself calls a page unresponsive after 3 seconds without
// an answer to input; a little more leaves alone a page busy for a moment on a loaded machine (a
// large script, a heavy layout). Much more, and a room that hangs on every load, loaded again
// once, holds the window for over a quarter of a minute.
inline constexpr std::chrono::seconds UNANSWERED_PAGE_LIMIT{5};

// Brings a window back when the engine's process under its page ends. The first fault shows
// again what the window showed: the launcher, or the page of the service loaded again once
// (in its place in the history; a page of the service or the launcher that was still loading,
// or only asked for, is loaded anew).
// A fault that follows within FAULT_RUN_GAP takes the window to the launcher with a notice
// whose button loads the lost page of the service (the launcher when there was none); from the
// (FAULT_RUN_LOADS + 1)th fault of a run on only the notice is shown. The button starts over.
// Main thread only.
class PageRecovery : public std::enable_shared_from_this<PageRecovery> {
 public:
  using Clock = std::chrono::steady_clock;

  PageRecovery(shell::AppHandle app, std::shared_ptr<WindowNotices> notices)
      : app_(std::move(app)), notices_(std::move(notices)) {}

  void page_lost(shell::Window& window, const shell::PageLost& lost, Clock::time_point now);

 private:
  void show_notice(shell::Window& window);

  shell::AppHandle app_;
  std::shared_ptr<WindowNotices> notices_;
  std::optional<Clock::time_point> last_fault_;
  int faults_in_run_ = 0;
  std::optional<url::Url> lost_service_page_;  // the run's latest
};

}  // namespace veq::app
