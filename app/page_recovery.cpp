/*
 * Reacts to each end of a window's page process, counting faults within FAULT_RUN_GAP of the one
 * before as one run. The first fault of a run shows again what was lost. Later faults put a
 * problem on the shared WindowNotices whose button loads the run's latest lost page of the
 * service. The button clears last_fault_ through a weak pointer, so the fault after it starts a
 * new run.
 */
#include "app/page_recovery.h"

#include <string>

#include "app/window_texts.h"
#include "navigation/meet_addresses.h"
#include "shell/local_pages.h"

namespace veq::app {

namespace {

bool is_service_page(const std::optional<url::Url>& page) {
  return page && navigation::is_allowed_meet_url(*page);
}

}  // namespace

void PageRecovery::page_lost(shell::Window& window, const shell::PageLost& lost,
                             Clock::time_point now) {
  // Example: faults at 0 s, 10 s and 50 s. The second continues the run (count 2); the third comes
  // 40 s after the one before, so the count restarts at 1 and the lost page is forgotten.
  if (last_fault_ && now - *last_fault_ < FAULT_RUN_GAP) {
    ++faults_in_run_;
  } else {
    faults_in_run_ = 1;
    lost_service_page_.reset();
  }
  last_fault_ = now;
  // A service page still loading wins over the one on show; when neither is a service page, the
  // run's earlier lost page is kept.
  if (is_service_page(lost.loading)) {
    lost_service_page_ = lost.loading;
  } else if (is_service_page(lost.shown)) {
    lost_service_page_ = lost.shown;
  }

  if (faults_in_run_ == 1) {
    // The loading page is retried only when it is the service's or the launcher's; otherwise the
    // shown page of that kind is reloaded, and otherwise the launcher is loaded.
    if (is_service_page(lost.loading) ||
        (lost.loading && shell::is_local_asset_url(*lost.loading))) {
      static_cast<void>(window.navigate(*lost.loading));
    } else if (is_service_page(lost.shown) ||
               (lost.shown && shell::is_local_asset_url(*lost.shown))) {
      static_cast<void>(window.reload());
    } else {
      static_cast<void>(window.navigate(shell::asset_root_url()));
    }
    return;
  }
  show_notice(window);
  // With FAULT_RUN_LOADS at 3, faults 2 and 3 also load the launcher; from the 4th on only the
  // notice appears, so a page that dies on every load stops being loaded.
  if (faults_in_run_ <= FAULT_RUN_LOADS) {
    static_cast<void>(window.navigate(shell::asset_root_url()));
  }
}

void PageRecovery::show_notice(shell::Window& window) {
  // A run that lost no page of the service gives a button that loads the launcher.
  const url::Url again = lost_service_page_.value_or(shell::asset_root_url());
  notices_->show_problem(
      window, shell::Notice{.text = std::string(PAGE_LOST_TEXT),
                            .action_label = std::string(RELOAD_ACTION),
                            .on_action =
                                [weak = weak_from_this(), label = window.label(), again] {
                                  // The recovery may be gone when the button is pressed, and then
                                  // nothing happens.
                                  auto self = weak.lock();
                                  if (!self) return;
                                  // The person asks for it: a fault after this starts a new run.
                                  self->last_fault_.reset();
                                  if (auto shown = self->app_.window(label)) {
                                    static_cast<void>(shown->navigate(again));
                                  }
                                },
                            .on_dismiss = {}});
}

}  // namespace veq::app
