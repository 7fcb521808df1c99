#pragma once

#include <QtWebEngineCore/QWebEnginePage>

#include <memory>

#include "shell/setup.h"
#include "shell/window.h"

namespace veq::qt {

// What the window's page holds of its camera and microphone, told to the hook as it changes.
// This engine tells no capture state: a device counts as held from the grant of its request,
// and both as let go once the page's document is replaced or the engine's process under it
// has ended. Main thread.
class CaptureReport {
 public:
  CaptureReport(std::shared_ptr<shell::Window> window, shell::CaptureHook hook)
      : window_(std::move(window)), hook_(std::move(hook)) {}

  void granted(QWebEnginePage::Feature feature);
  void released() { tell(shell::CaptureState{}); }

 private:
  void tell(shell::CaptureState now);

  std::shared_ptr<shell::Window> window_;
  shell::CaptureHook hook_;
  shell::CaptureState told_{};
};

}  // namespace veq::qt
