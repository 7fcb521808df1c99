/*
 * Walks the addresses nearest first and returns the index of the first that is no browser page.
 */
#include "shell/history_steps.h"

#include "shell/browser_pages.h"

namespace veq::shell {

std::optional<std::size_t> history_step(const std::vector<std::string>& addresses,
                                        const std::vector<url::Url>& browser_pages) {
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    if (!is_browser_page_address(browser_pages, addresses[i])) return i;
  }
  // Also when `addresses` is empty.
  return std::nullopt;
}

}  // namespace veq::shell
