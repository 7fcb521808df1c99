#pragma once

namespace veq::shell {

// What the web engine gives its pages, as the engine itself answered when the backend asked it.
// Builds of the same engine differ: some are compiled without parts of the web platform.
struct EngineFeatures {
  // RTCPeerConnection: pages can carry the audio and video of a call.
  bool webrtc = false;
};

}  // namespace veq::shell
