#pragma once

#include <webkit2/webkit-web-extension.h>

namespace veq::web_process {

// Handles the window's request to warm a connection: the page's main document gets a
// `<link rel=preconnect>` to the origin for a moment, which makes the engine open the
// connection (or keep using one still open). Returns whether the message was that request.
bool warm_connection(WebKitWebPage* page, WebKitUserMessage* message);

}  // namespace veq::web_process
