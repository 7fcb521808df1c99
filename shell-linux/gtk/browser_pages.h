#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "shell/setup.h"
#include "url/url.h"

namespace veq::gtk {

// A page the web view never loads, and what takes the window's own navigations to it.
//
// The engine asks the navigation question for frames inside a page as well, and does not say
// which frame a navigation is for. It does say so later: only the main frame's loads reach the
// web view's load signals. So a navigation to a hand-off page goes on to its request, where the
// web-process module turns it into an address of a scheme nobody serves; the load fails before
// anything leaves the process, and only a main-frame failure comes back here, to be handed off.
struct HandOff {
  url::Url page;
  shell::HandOffHook hook;
};
using HandOffs = std::vector<HandOff>;

// Tells the web processes which requests to stop. Must run before the context loads anything.
void send_hand_off_pages(WebKitWebContext* context, const HandOffs& hand_offs);

// Decides a policy question about a hand-off page: its navigations go on (to be stopped in the
// web process), a response for one, should a request ever get out, is never shown. False when
// the question is about anything else.
bool decide_hand_off(const HandOffs& hand_offs, WebKitPolicyDecision* decision,
                     WebKitPolicyDecisionType type);

// For a failed main-frame load: whether it was a stopped hand-off, which then goes to its hook
// (and the engine shows no error page for it).
bool take_stopped_hand_off(const HandOffs& hand_offs, const char* failing_uri);

}  // namespace veq::gtk
