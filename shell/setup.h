#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_config.h"
#include "shell/app_handle.h"
#include "shell/context_menu.h"
#include "shell/expected.h"
#include "shell/tray.h"
#include "shell/window.h"
#include "url/url.h"

namespace veq::shell {

using NavigationHook = std::function<bool(const url::Url& target)>;
using BrowserPageHook = std::function<void(const url::Url& target)>;
// Told the address the window shows whenever it changes: a new document has committed, or the
// page moved within its document. Runs once more for the page on show when the engine's
// features become known. Main thread.
using PageShownHook = std::function<void(Window& window, const url::Url& page)>;
using NewWindowHook =
    std::function<NewWindowResponse(const url::Url& target, const WindowFeatures& features)>;

// What a page asked the engine for: its camera or microphone, a capture of the screen or of a
// window, or the list of capture devices.
enum class MediaKind { camera_or_microphone, display, device_list };

// A request of a page in the window. The engine names neither the frame that asked nor its
// origin, so `page` is the address of the document the window's main frame has committed (none
// when it has none yet); the page's frames answer to that document's rules.
struct PageRequest {
  std::optional<url::Url> page;
};

struct MediaRequest : PageRequest {
  MediaKind kind = MediaKind::camera_or_microphone;
};

// Whether the request is granted. Without a hook every request is refused.
using MediaHook = std::function<bool(const MediaRequest& request)>;
// Whether a download the window's page started is offered to the user, who then chooses where it
// goes or cancels it. Without a hook, or when it answers no, the download is cancelled.
using DownloadHook = std::function<bool(const PageRequest& request)>;

// Why a load of the window's main frame failed, as far as the program tells failures apart.
enum class LoadError {
  cancelled,            // stopped on purpose: a newer navigation, the program, a download
  name_not_resolved,    // the host name has no address
  connection_failed,    // refused, reset or closed before the page came
  timed_out,            // no connection or no secure handshake in time
  certificate_refused,  // the peer's certificate could not be verified
  other,
};

struct LoadFailure {
  url::Url target;  // the address that could not be loaded
  LoadError error = LoadError::other;
  std::optional<url::Url> page;  // the page the window had committed when it failed, if any
};

// Told when a load of the main frame failed; the engine shows no page of its own for it.
// Main thread.
using LoadFailedHook = std::function<void(Window& window, const LoadFailure& failure)>;
// What the window had when the engine's process under its page ended.
struct PageLost {
  std::optional<url::Url> shown;    // the page it had committed, if any
  std::optional<url::Url> loading;  // the page it was loading and had not committed, if any
};

// Told when the engine's process that ran the window's pages has ended while the program
// runs (a crash, the out-of-memory killer, Window::end_page_process): the window keeps only a
// picture of the page until something is loaded. Main thread.
using PageLostHook = std::function<void(Window& window, const PageLost& lost)>;

// What the window's page holds of the capture devices, muted or not.
struct CaptureState {
  bool camera = false;
  bool microphone = false;

  bool operator==(const CaptureState&) const = default;
};

// Told when the window's page starts or stops holding its camera or its microphone, and told
// that it holds neither when the engine's process under it has ended. Main thread.
using CaptureHook = std::function<void(Window& window, const CaptureState& capture)>;
// Told when the engine's process under the window's page has not answered the window for the
// time the hook was set up with: a script that never yields holds the page and every input to
// it. Told once for each such spell. Main thread.
using PageUnresponsiveHook = std::function<void(Window& window)>;

// Makes one window and its web view from a window entry.
class WindowBuilder {
 public:
  virtual ~WindowBuilder() = default;
  // Runs at the start of every document of the main frame, before the page's own scripts.
  virtual void add_init_script(std::string source) = 0;
  // Asked for every navigation of the web view, its frames' included, whose target is no
  // browser page; a target that does not parse as a URL is never loaded.
  virtual void on_navigation(NavigationHook hook) = 0;
  // A page that the web view never loads, in any frame, under any spelling that names it
  // (is_browser_page): a navigation of the window's own main frame to it, with any query or
  // fragment, goes to the hook instead; a frame's goes nowhere.
  virtual void send_to_browser(url::Url page, BrowserPageHook hook) = 0;
  virtual void on_new_window(NewWindowHook hook) = 0;
  virtual void on_page_shown(PageShownHook hook) = 0;
  virtual void on_media_request(MediaHook hook) = 0;
  virtual void on_download(DownloadHook hook) = 0;
  virtual void on_load_failed(LoadFailedHook hook) = 0;
  virtual void on_page_lost(PageLostHook hook) = 0;
  virtual void on_capture_changed(CaptureHook hook) = 0;
  // `after`: how long the page may leave the window unanswered before the hook is told.
  virtual void on_page_unresponsive(std::chrono::milliseconds after, PageUnresponsiveHook hook) = 0;
  // Without a hook no context menu opens.
  virtual void on_context_menu(ContextMenuHook hook) = 0;
  virtual Expected<std::shared_ptr<Window>> build() = 0;
};

using DeepLinkListener = std::function<void(const std::vector<url::Url>& urls)>;

// Where the engine keeps what pages store (cookies, local storage, IndexedDB, caches).
struct SiteDataStorage {
  // The program's folder that could not be made the user's alone, as a person reads its path:
  // with one, the engine keeps nothing of the pages on disk for this run.
  std::optional<std::string> refused_folder;
};

// The application while its setup hook runs, on the main thread.
class SetupContext {
 public:
  virtual ~SetupContext() = default;
  virtual const AppConfig& config() const = 0;
  virtual AppHandle handle() const = 0;
  virtual Expected<std::unique_ptr<WindowBuilder>> window_builder(const WindowEntry& entry) = 0;
  // URLs of the program's scheme opened while it runs, one list per delivery.
  virtual void on_open_urls(DeepLinkListener listener) = 0;
  // The URLs most recently opened through the scheme; at first those that started the program.
  virtual Expected<std::vector<url::Url>> current_deep_links() = 0;
  virtual Status create_tray(TraySpec spec) = 0;
  // Where the engine keeps the pages' site data for this run, the same for every window.
  virtual SiteDataStorage site_data() = 0;
};

}  // namespace veq::shell
