#include "shell-linux/qt/capture_state.h"

namespace veq::qt {

void CaptureReport::granted(QWebEnginePage::Feature feature) {
  shell::CaptureState now = told_;
  if (feature == QWebEnginePage::MediaVideoCapture ||
      feature == QWebEnginePage::MediaAudioVideoCapture) {
    now.camera = true;
  }
  if (feature == QWebEnginePage::MediaAudioCapture ||
      feature == QWebEnginePage::MediaAudioVideoCapture) {
    now.microphone = true;
  }
  tell(now);
}

void CaptureReport::tell(shell::CaptureState now) {
  if (now == told_) return;
  told_ = now;
  if (hook_) hook_(*window_, now);
}

}  // namespace veq::qt
