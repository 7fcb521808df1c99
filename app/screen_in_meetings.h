#pragma once

#include <set>
#include <string>

#include "shell/app_handle.h"
#include "shell/setup.h"

namespace veq::app {

// A meeting keeps the screen on: while the page of a window holds its camera or its microphone,
// the desktop is asked not to blank the screen or suspend; once no page holds either, it may.
// Main thread.
class ScreenInMeetings {
 public:
  void capture_changed(const shell::AppHandle& app, const std::string& window_label,
                       const shell::CaptureState& capture);

 private:
  std::set<std::string> capturing_;  // the labels of the windows whose pages capture
};

}  // namespace veq::app
