#pragma once

namespace veq::gtk {

// Sent once by each web process to the window it serves: what the engine gives pages. The one
// parameter, a boolean, says whether pages get WebRTC.
inline constexpr const char* kEngineFeaturesMessage = "veq-engine.features";

}  // namespace veq::gtk
