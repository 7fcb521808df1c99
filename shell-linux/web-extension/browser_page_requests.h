#pragma once

#include <webkit2/webkit-web-extension.h>

namespace veq::web_process {

// Takes the application's browser pages and the prefix that marks a stopped request, as the
// application passed them when the process started: (prefix, [page address, ...]).
void set_browser_pages(const GVariant* pages);

// Stops every request of the page, in any frame, for a browser page.
void stop_browser_page_requests(WebKitWebPage* page);

}  // namespace veq::web_process
