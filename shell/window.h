#pragma once

#include <optional>
#include <string>

#include "shell/expected.h"
#include "shell/notice.h"
#include "url/url.h"

namespace veq::shell {

// One native window with its one web view. Every operation may be called from any thread;
// it takes effect on the main thread. Operations on a window that has gone fail.
class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;

  virtual Status unminimize() = 0;
  virtual Status show() = 0;
  // Keyboard focus; on a visible, restored window this also raises it and activates the program.
  virtual Status set_focus() = 0;
  virtual Status hide() = 0;

  // The address the web view shows now. Off the main thread this waits for the main thread.
  virtual Expected<url::Url> current_url() = 0;
  // Posts a navigation of the web view; the result tells only whether it could be posted.
  // Until the navigation commits, the address is its target. Should the engine's process under
  // the page end first (a page that does not answer holds the navigation back), the page-lost
  // hook names the target as the page that was loading.
  virtual Status navigate(const url::Url& target) = 0;
  // Posts a new load of the page the web view last committed, in its place in the window's
  // history (also once the engine's process under it has ended).
  virtual Status reload() = 0;

  // Ends the engine's process under the page; the page-lost hook is then told, as of any end
  // of that process.
  virtual Status end_page_process() = 0;

  // Asks the engine to open a connection to `origin` for a navigation there to come, from the
  // document on show; nothing is loaded or sent over it. Reuses a connection still open.
  virtual Status warm_connection(const url::Url& origin) = 0;

  // Shows the notice above the web view, in place of any notice on show; hides it again.
  virtual Status show_notice(Notice notice) = 0;
  virtual Status hide_notice() = 0;

  // Tells the platform's screen readers the text at once, as a message of this window that
  // appears; nothing is shown. For what the page says where its engine stays silent.
  virtual Status announce(const std::string& text) = 0;
};

enum class WindowEventKind { close_requested, other };

// An event of a window, handed to the window-event handler on the main thread.
class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}

  WindowEventKind kind() const { return kind_; }
  // Vetoes a close request; meaningless for other kinds.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

// What a page asked for when it tried to open a window; the program only ever refuses.
struct WindowFeatures {
  std::optional<int> x, y, width, height;
};

enum class NewWindowResponse { deny };

}  // namespace veq::shell
