#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "shell/setup.h"
#include "url/url.h"

namespace veq::gtk {

// A browser page: a page the web view never loads, and what takes the window's own navigations
// to it (the browser, for the program).
//
// The engine asks the navigation question for frames inside a page as well, and does not say
// which frame a navigation is for. It does say so later: only the main frame's loads reach the
// web view's load signals. So a navigation to a browser page goes on to its request, where the
// web-process module turns it into an address of a scheme nobody serves; the load fails before
// anything leaves the process, and only a main-frame failure comes back here, for the hook.
struct BrowserPage {
  url::Url page;
  shell::BrowserPageHook hook;
};
using BrowserPages = std::vector<BrowserPage>;

// Tells the web processes which requests to stop. Must run before the context loads anything.
void send_browser_pages(WebKitWebContext* context, const BrowserPages& browser_pages);

// Decides a policy question about a browser page: its navigations go on (to be stopped in the
// web process), a response for one, should a request ever get out, is never shown. False when
// the question is about anything else.
bool decide_browser_page(const BrowserPages& browser_pages, WebKitPolicyDecision* decision,
                         WebKitPolicyDecisionType type);

// For a failed main-frame load: whether it was a stopped browser page, which then goes to its hook
// (and the engine shows no error page for it).
bool take_stopped_browser_page(const BrowserPages& browser_pages, const char* failing_uri);

}  // namespace veq::gtk
