#pragma once

#include "url/url.h"

namespace veq::shell {

// Whether the target is the browser page `page` itself (a page the window leaves to the
// user's browser), with any query or fragment (or none), as the
// server reads the request: everything before the path byte for byte, the paths as
// url::normalized_path reads them. The web view and its web processes decide with this alone.
bool is_browser_page(const url::Url& page, const url::Url& target);

}  // namespace veq::shell
