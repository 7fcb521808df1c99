/*
 * Allows a navigation only when a decider exists and agrees.
 */
#include "shell-linux/qt/web_page.h"

namespace veq::qt {

bool WebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) {
  return decide_ && decide_(url, is_main_frame);
}

}  // namespace veq::qt
