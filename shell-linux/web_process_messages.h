#pragma once

// The messages between the window and the web-process module (web-extension/), by name, each
// with the parameters it carries.
namespace veq::web_process {

// Sent by the web-process side for every call of the page's bridge object: parameters (the
// calling document's address as the engine recorded it, the document's token, command name as
// UTF-8 bytes, JSON arguments); the reply is (ok, JSON result or error text as UTF-8 bytes).
inline constexpr const char* BRIDGE_INVOKE_MESSAGE = "veq-bridge.invoke";
// Sent to a page for an application event one of its documents subscribed to: (that document's
// token, event name, JSON payload).
inline constexpr const char* BRIDGE_EVENT_MESSAGE = "veq-bridge.event";

// Sent once by each web process to the window it serves: what the engine gives pages. The one
// parameter, a boolean, says whether pages get WebRTC.
inline constexpr const char* ENGINE_FEATURES_MESSAGE = "veq-engine.features";

// Sent by the window to the page on show: open a connection to the origin given as the one
// string parameter, for a navigation there to come.
inline constexpr const char* WARM_CONNECTION_MESSAGE = "veq-connection.warm";

// Sent by the window to the page now and then, with no parameter, to learn whether the page's
// process still answers. No module handles it: the engine's own reply that nobody did comes
// from the process's main thread, which a script that never yields holds.
inline constexpr const char* PAGE_PING_MESSAGE = "veq-page.ping";

}  // namespace veq::web_process
