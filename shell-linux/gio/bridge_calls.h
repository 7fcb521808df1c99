#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/bridge_policy.h"
#include "shell/window.h"

namespace veq::gio {

class Runtime;

// Answers one bridge call on the main thread, once: whether it succeeded, and its JSON result or
// the error's text for the page.
using BridgeAnswer = std::function<void(bool ok, const std::string& payload)>;

// Whether the page a window has committed may make the call too: a page that is still loading,
// or one being left, never lends its rights to the caller. Main thread only.
bool committed_page_may_call(const Runtime& runtime, const std::string& window_label,
                             const std::optional<url::Url>& committed, std::string_view command);

// The window a page's call came from, as the engine's backend knows it.
struct BridgeCaller {
  std::shared_ptr<shell::Window> window;
  // Subscribes the calling document to an application event.
  std::function<void(const std::string& event)> listen;
  // Decides the call again on the main thread as its command starts: the window may have moved
  // on since the call was let through.
  std::function<bool()> still_allowed;
};

// Runs a call the caller's page may make: an operation of the shell's own services
// ("deep-link:get_current") at once, an application command ("open_meet") on a worker thread, so
// that a slow one never stalls the window. Main thread.
void run_bridge_call(const std::shared_ptr<Runtime>& runtime, BridgeCaller caller,
                     const std::string& command, const std::string& arguments_json,
                     BridgeAnswer answer);

}  // namespace veq::gio
