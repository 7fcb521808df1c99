#pragma once

#include <QtCore/QUrl>
#include <QtWebEngineCore/QWebEnginePage>

#include <cstdint>
#include <optional>

#include "shell/setup.h"
#include "shell/window.h"

namespace veq::qt {

// One report of the page's capture script (capture_script.h): what its document holds.
struct CaptureWord {
  double document = 0;         // when the document began: a later document has a later time
  std::uint64_t sequence = 0;  // the report's place among the document's reports
  shell::CaptureState holds;
};

// The report in the address the script sent it to; none when it is not one.
std::optional<CaptureWord> read_capture_word(const QUrl& address);

// What the window's page holds of its camera and microphone, told to the hook as it changes.
// This engine tells the grant of a device, not its end: a device counts as held from its grant
// until the page's capture script says that its document no longer holds it, a newer document
// of the page says so, the page is of another origin, or the engine's process under it has
// ended. The script's word counts only for a device granted to the page's origin. Main thread.
class CaptureReport {
 public:
  explicit CaptureReport(shell::Window& window) : window_(window) {}

  void set_hook(shell::CaptureHook hook) { hook_ = std::move(hook); }
  void granted(QWebEnginePage::Feature feature);
  // Words of an older document, or older than the last one taken, are stale.
  void page_said(const CaptureWord& word);
  // The page is of another origin, or its process ended: nothing is held, nothing granted.
  void released();

 private:
  void tell();

  shell::Window& window_;
  shell::CaptureHook hook_;
  shell::CaptureState granted_{};
  shell::CaptureState said_{};
  double document_ = 0;
  std::uint64_t sequence_ = 0;
  shell::CaptureState told_{};
};

}  // namespace veq::qt
