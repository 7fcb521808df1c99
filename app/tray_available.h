#pragma once

#include <atomic>

namespace veq::app {

// Whether the tray icon exists. Registered false, written once while the program is set up, and
// read by the close handler: without a tray a hidden window could never come back.
struct TrayAvailable {
  std::atomic<bool> value{false};
};

}  // namespace veq::app
