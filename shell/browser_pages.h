#pragma once

#include <string_view>
#include <vector>

#include "url/url.h"

namespace veq::shell {

// Whether the target may be the browser page `page` itself (a page the window leaves to the
// user's browser), with any query or fragment (or none), under any spelling that a lenient
// server may route there: everything before the path byte for byte, and one of the paths
// that url::routed_paths reads in the target, compared as url::case_folded has it, the page's
// own. The web view and its web processes decide with this alone.
bool is_browser_page(const url::Url& page, const url::Url& target);

// The same for an address given as text, against every one of the pages. An address the rule
// cannot read (longer than the parser takes) might name one of them, so it counts as one
// whenever there is a page.
bool is_browser_page_address(const std::vector<url::Url>& pages, std::string_view address);

}  // namespace veq::shell
