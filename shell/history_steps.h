#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "url/url.h"

namespace veq::shell {

// Where a step back or forward in the window's history goes: the nearest entry that way whose
// address is no browser page (is_browser_page_address), so that an entry a page made with
// history.pushState never opens the browser on a step, and never holds the way past it.
// `addresses` are the entries' addresses that way, nearest first. Nothing when each is a
// browser page, or there is none.
std::optional<std::size_t> history_step(const std::vector<std::string>& addresses,
                                        const std::vector<url::Url>& browser_pages);

}  // namespace veq::shell
