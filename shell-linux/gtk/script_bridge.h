#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace veq::gio {
class Runtime;
}  // namespace veq::gio

namespace veq::gtk {

class WebWindow;

// Name of the message that the web-process side sends for every call of the page's bridge
// object: parameters (the calling document's address as the engine recorded it, the document's
// token, command name as UTF-8 bytes, JSON arguments); the reply is (ok, JSON result or error
// text as UTF-8 bytes).
inline constexpr const char* kBridgeInvokeMessage = "veq-bridge.invoke";
// Sent to a page for an application event one of its documents subscribed to: (that document's
// token, event name, JSON payload).
inline constexpr const char* kBridgeEventMessage = "veq-bridge.event";

// Decides and answers one bridge call; false when the message is not a bridge call.
bool handle_bridge_message(const std::shared_ptr<gio::Runtime>& runtime,
                           const std::shared_ptr<WebWindow>& window, WebKitUserMessage* message);

}  // namespace veq::gtk
