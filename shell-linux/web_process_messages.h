#pragma once

// Messages between the window and the web-process module, other than the bridge's own.
namespace veq::web_process {

// Sent once by each web process to the window it serves: what the engine gives pages. The one
// parameter, a boolean, says whether pages get WebRTC.
inline constexpr const char* kEngineFeaturesMessage = "veq-engine.features";

// Sent by the window to the page on show: open a connection to the origin given as the one
// string parameter, for a navigation there to come.
inline constexpr const char* kWarmConnectionMessage = "veq-connection.warm";

}  // namespace veq::web_process
