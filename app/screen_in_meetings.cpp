/*
 * Tracks the labels of windows whose pages hold the camera or the microphone. While any remain,
 * the desktop is asked to keep the screen on. Each change sends the request again; a repeated
 * insert keeps one entry, and erasing an absent label changes nothing.
 */
#include "app/screen_in_meetings.h"

#include "app/window_texts.h"

namespace veq::app {

void ScreenInMeetings::capture_changed(const shell::AppHandle& app, const std::string& window_label,
                                       const shell::CaptureState& capture) {
  if (capture.camera || capture.microphone) {
    capturing_.insert(window_label);
  } else {
    capturing_.erase(window_label);
  }
  // The decision rests on the whole set, not on this window alone.
  if (capturing_.empty()) {
    app.let_screen_sleep();
  } else {
    app.keep_screen_on(std::string(SCREEN_ON_REASON));
  }
}

}  // namespace veq::app
