#pragma once

#include <memory>
#include <optional>

#include "app/media_notice.h"
#include "shell/app_handle.h"
#include "shell/notice.h"
#include "shell/window.h"
#include "url/url.h"

namespace veq::app {

// The one notice bar of a window, for everything that speaks through it. A problem (a page of
// the service that could not be loaded, a page lost with the engine's process) wins over the
// page's own notice: it stays on show while the window shows the launcher, and ends when the
// person presses its button or closes it, or when a page of the service is shown. Otherwise
// the page's own notice is on show, if it has one, and otherwise the window's standing note
// until the person closes it. Main thread only.
class WindowNotices : public std::enable_shared_from_this<WindowNotices> {
 public:
  explicit WindowNotices(shell::AppHandle app) : app_(std::move(app)) {}

  // The window shows another page.
  void page_shown(shell::Window& window, const url::Url& page);
  // Shows the problem in place of any notice.
  void show_problem(shell::Window& window, shell::Notice problem);
  // The note for the window whenever no other notice is due; shown now unless a problem is.
  // Given before the window shows its first page.
  void keep_note(shell::Window& window, shell::Notice note);

 private:
  // The standing note, or no notice at all.
  void show_note_or_none(shell::Window& window) const;

  shell::AppHandle app_;
  std::shared_ptr<MediaNotice> media_ = std::make_shared<MediaNotice>();
  bool problem_on_show_ = false;
  std::optional<shell::Notice> note_;
};

}  // namespace veq::app
