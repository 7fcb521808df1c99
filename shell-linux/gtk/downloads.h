#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "shell/setup.h"

namespace veq::gtk {

class WebWindow;

// Downloads ask the user. A download goes on only when the window whose page started it allows
// it; the user then chooses its file in the desktop's save dialog, and nothing is written before
// they have. Every other download is cancelled: one that no window claims, and one its window
// refuses.
void handle_downloads(WebKitWebContext* context);

// A response the view cannot show becomes a download, which the rule above then decides; the
// engine decides the rest (an attachment becomes a download too). True when decided here.
bool download_unshowable_response(WebKitResponsePolicyDecision* decision);

// The rule of one window's web view; the view keeps it for its life.
void set_download_rule(WebKitWebView* view, std::shared_ptr<WebWindow> window,
                       shell::DownloadHook hook);

}  // namespace veq::gtk
