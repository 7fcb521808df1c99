#include "shell-linux/qt/web_window.h"

#include <gio/gio.h>
#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeySequence>
#include <QtGui/QScreen>
#include <QtGui/QShortcut>
#include <QtWebEngineCore/QWebEngineCertificateError>
#include <QtWebEngineCore/QWebEngineLoadingInfo>
#include <QtWebEngineCore/QWebEngineNewWindowRequest>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWebEngineCore/QWebEngineScriptCollection>
#include <QtWebEngineCore/QWebEngineSettings>
#include <QtWidgets/QApplication>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <string>

#include "shell-linux/gio/activation_token.h"
#include "shell-linux/gio/bridge_json.h"
#include "shell-linux/gio/main_thread.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/qt/answer_watch.h"
#include "shell-linux/qt/bridge_scheme.h"
#include "shell-linux/qt/bridge_script.h"
#include "shell-linux/qt/capture_script.h"
#include "shell-linux/qt/context_menu.h"
#include "shell-linux/qt/history_steps.h"
#include "shell-linux/qt/load_errors.h"
#include "shell-linux/qt/media_permissions.h"
#include "shell-linux/qt/origins.h"
#include "shell-linux/qt/page_focus.h"
#include "shell-linux/qt/renderer_end.h"
#include "shell-linux/qt/startup_id.h"
#include "shell-linux/qt/web_page.h"
#include "shell/browser_pages.h"
#include "shell/local_pages.h"

namespace veq::qt {

namespace {

std::optional<url::Url> parse_address(const QUrl& address) {
  if (!address.isValid()) return std::nullopt;
  return url::Url::parse(address.toString(QUrl::FullyEncoded).toStdString());
}

QUrl to_qurl(const url::Url& address) {
  return QUrl(QString::fromStdString(address.href()), QUrl::StrictMode);
}

// A quoted JavaScript string for any text, through JSON.
std::string js_string(const std::string& text) {
  const std::string array = gio::json_string_array({text});
  return array.substr(1, array.size() - 2);
}

// The world of the program's own scripts: pages see nothing of it.
constexpr quint32 PROGRAM_WORLD = QWebEngineScript::ApplicationWorld;

}  // namespace

// ---- window operations ----

template <class F>
shell::Status WebWindow::with_window(F&& action) {
  return gio::call_on_main([&]() -> shell::Status {
    if (!window_ || !view_) return shell::Error{"window " + label_ + " is closed"};
    action(*window_);
    return {};
  });
}

shell::Status WebWindow::unminimize() {
  return with_window(
      [](QWidget& window) { window.setWindowState(window.windowState() & ~Qt::WindowMinimized); });
}

shell::Status WebWindow::show() {
  return with_window([](QWidget& window) { window.show(); });
}

shell::Status WebWindow::set_focus() {
  return with_window([](QWidget& window) {
    if (!window.isVisible()) return;  // focus needs a shown window
    // On Wayland the compositor lets the window through with the token of the request that
    // asked for this, which Qt reads from the environment as it asks for the focus; on X11 the
    // window manager with the startup id named on the window.
    const auto token = gio::take_activation_token();
    if (token && QGuiApplication::platformName() == "xcb") set_startup_id(window, *token);
    const bool pass_token = token && QGuiApplication::platformName() == "wayland";
    if (pass_token) qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(*token));
    window.raise();
    window.activateWindow();
    if (pass_token) qunsetenv("XDG_ACTIVATION_TOKEN");
  });
}

shell::Status WebWindow::hide() {
  return with_window([](QWidget& window) { window.hide(); });
}

shell::Expected<url::Url> WebWindow::current_url() {
  return gio::call_on_main([&]() -> shell::Expected<url::Url> {
    if (!view_) return shell::Error{"window " + label_ + " is closed"};
    // A load the program asked for is the window's address until it ends, as the engine has
    // perhaps not started it (a hung page holds it); before any load the view names none.
    const QUrl address = load_pending_ || view_->url().isEmpty() ? requested_ : view_->url();
    if (address.isEmpty()) return shell::Error{"the web view shows no address"};
    auto parsed = parse_address(address);
    if (!parsed) return shell::Error{"unreadable address: " + address.toString().toStdString()};
    return std::move(*parsed);
  });
}

shell::Status WebWindow::navigate(const url::Url& target) {
  return with_window([&](QWidget&) { load(to_qurl(target)); });
}

void WebWindow::load(const QUrl& address) {
  load_requested(address);
  view_->load(address);
}

// The engine tells the page's handler of the end (renderProcessTerminated) as for a crash.
shell::Status WebWindow::end_page_process() {
  return gio::call_on_main([&]() -> shell::Status {
    if (!view_) return shell::Error{"window " + label_ + " is closed"};
    return end_renderer(*view_->page());
  });
}

shell::Status WebWindow::reload() {
  return with_window([&](QWidget&) { view_->reload(); });
}

// Qt WebEngine 6.4 acts on no connection hint (neither a page's preconnect link nor an API of
// its own), and anything else would send a request: the warm-up is refused, and the first
// navigation opens its connection itself.
shell::Status WebWindow::warm_connection(const url::Url&) {
  return shell::Error{"this engine opens no connection ahead of a navigation"};
}

shell::Status WebWindow::show_notice(shell::Notice notice) {
  return with_window([&](QWidget&) {
    if (notice_bar_) notice_bar_->show_notice(std::move(notice));
  });
}

shell::Status WebWindow::hide_notice() {
  return with_window([&](QWidget&) {
    if (notice_bar_) notice_bar_->hide_notice();
  });
}

shell::Status WebWindow::announce(const std::string& text) {
  return with_window([&](QWidget&) {
    if (announcer_) announcer_->announce(text);
  });
}

void WebWindow::attach(QWidget* window, QWebEngineView* view, NoticeBar* notice_bar,
                       Announcer* announcer) {
  window_ = window;
  view_ = view;
  notice_bar_ = notice_bar;
  announcer_ = announcer;
}

void WebWindow::detach() {
  window_ = nullptr;
  view_ = nullptr;
  notice_bar_ = nullptr;
  announcer_ = nullptr;
}

void WebWindow::emit_to_page(const std::string& event, const std::string& payload_json) {
  if (!view_) return;
  for (auto it = subscriptions_.lower_bound({event, std::string()});
       it != subscriptions_.end() && it->first == event; ++it) {
    // Only the document that subscribed has a dispatcher of this name.
    const std::string script = "(function(){var f=window['veqBridgeEvent_" + it->second +
                               "'];if(typeof f==='function')f(" + js_string(event) + "," +
                               payload_json + ");})()";
    view_->page()->runJavaScript(QString::fromStdString(script), QWebEngineScript::MainWorld);
  }
}

void WebWindow::page_committed(const QUrl& address) { committed_url_ = parse_address(address); }

// ---- the window's widgets and the engine's signals ----

namespace {

// What the handlers of one window need; shared by them, alive as long as the window.
struct WindowContext {
  std::shared_ptr<gio::Runtime> runtime;
  std::shared_ptr<WebWindow> window;
  shell::NavigationHook navigation_hook;
  shell::NewWindowHook new_window_hook;
  std::vector<std::pair<url::Url, shell::BrowserPageHook>> browser_pages;
  shell::PageShownHook page_shown_hook;
  shell::MediaHook media_hook;
  shell::LoadFailedHook load_failed_hook;
  shell::PageLostHook page_lost_hook;
  shell::ContextMenuHook context_menu_hook;
  std::unique_ptr<AnswerWatch> answer_watch{};
  bool provisional = false;     // a load is on its way and has not committed
  QUrl loading;                 // what it loads
  bool load_under_way = false;  // a load has started and not ended
  // The loads that were under way or asked for when the engine's process under the page ended
  // (a hung page holds a history step and a later load at once): the engine then ends each as
  // failed, which is the page's loss, told as such, not a load that failed, whose handling would
  // take the window from the load the recovery asks for.
  std::vector<QUrl> ended_with_process{};
  std::string shown_address{};
};

// The toplevel: a close request goes to the program's window-event handlers, which may keep
// the window (to the tray).
class MainWidget : public QWidget {
 public:
  std::function<bool()> close_prevented;

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (close_prevented && close_prevented()) {
      event->ignore();
    } else {
      event->accept();
    }
  }
};

// The view: its context menu is the program's.
class WebView : public QWebEngineView {
 public:
  using QWebEngineView::QWebEngineView;
  std::function<void(const QPoint&)> open_menu;
  // Whether something in the window took the focus the page hands on.
  std::function<bool(bool next)> hand_focus_on;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override {
    if (open_menu) open_menu(event->globalPos());
  }

  // The page hands the focus on past its last (or first) control.
  bool focusNextPrevChild(bool next) override {
    if (hand_focus_on && hand_focus_on(next)) return true;
    const bool moved = QWebEngineView::focusNextPrevChild(next);
    lead_focus_round(*this, next);
    return moved;
  }
};

// The hook of the browser page that the address is, if it is one.
const shell::BrowserPageHook* browser_page_hook(const WindowContext& context,
                                                const url::Url& target) {
  for (const auto& [page, hook] : context.browser_pages) {
    if (shell::is_browser_page(page, target)) return &hook;
  }
  return nullptr;
}

// Whether the policy lets the window's page show the address; asks no hook that acts.
bool allowed_in_window(const WindowContext& context, const QUrl& address) {
  const auto target = parse_address(address);
  if (!target || browser_page_hook(context, *target)) return false;
  return !context.navigation_hook || context.navigation_hook(*target);
}

bool decide_navigation(WindowContext& context, const QUrl& address, bool main_frame) {
  // An address that cannot be read cannot be checked: it is not loaded.
  const auto target = parse_address(address);
  if (!target) return false;
  if (const auto* hook = browser_page_hook(context, *target)) {
    // The window's own navigation goes to the browser; a frame's goes nowhere.
    if (main_frame) gio::post_to_main([hook = *hook, target = *target] { hook(target); });
    return false;
  }
  return !context.navigation_hook || context.navigation_hook(*target);
}

void tell_page_shown(WindowContext& context, const QUrl& address, bool new_document) {
  const std::string text = address.toString(QUrl::FullyEncoded).toStdString();
  if (address.isEmpty() || (!new_document && context.shown_address == text)) return;
  context.shown_address = text;
  auto page = parse_address(address);
  // A notice belongs to a page the program could name.
  if (!page) static_cast<void>(context.window->hide_notice());
  if (page && context.page_shown_hook) context.page_shown_hook(*context.window, *page);
}

// The engine's answer about WebRTC, from the program's own world of the first page, where no
// script of the page can take part.
void learn_engine_features(const std::shared_ptr<WindowContext>& context, QWebEnginePage& page) {
  if (context->runtime->engine_features()) return;
  page.runJavaScript(
      "typeof RTCPeerConnection === 'function'", PROGRAM_WORLD, [context](const QVariant& answer) {
        if (context->runtime->engine_features() || answer.typeId() != QMetaType::Bool) return;
        context->runtime->learn_engine_features(shell::EngineFeatures{.webrtc = answer.toBool()});
        // The page on show was told before the answer was there.
        if (auto shown = context->window->current_url(); shown && context->page_shown_hook) {
          context->page_shown_hook(*context->window, *shown);
        }
      });
}

void on_loading_changed(const std::shared_ptr<WindowContext>& context, QWebEnginePage& page,
                        const QWebEngineLoadingInfo& info) {
  if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
    context->provisional = true;
    context->loading = info.url();
    context->load_under_way = true;
    return;
  }
  context->provisional = false;
  context->load_under_way = false;
  auto& ended = context->ended_with_process;
  if (const auto it = std::find(ended.begin(), ended.end(), info.url()); it != ended.end()) {
    ended.erase(it);
    if (info.status() != QWebEngineLoadingInfo::LoadSucceededStatus) return;
  }
  // A page that loaded ends any older ask; a later ask ends with its own address.
  if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
      context->window->pending_load() == info.url()) {
    context->window->load_ended();
  }
  if (context->answer_watch) context->answer_watch->page_loaded();
  if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
    // Also a new document at the same address (a reload), which changes no address.
    tell_page_shown(*context, page.url(), true);
    learn_engine_features(context, page);
    return;
  }
  const auto error = classify_load_error(info);
  const auto target = parse_address(info.url());
  if (!error || !target || !context->load_failed_hook) return;
  context->load_failed_hook(
      *context->window,
      shell::LoadFailure{
          .target = *target, .error = *error, .page = context->window->committed_url()});
}

// The engine tells the main frame's address as it changes: a new document, a move within the
// document, and a navigation it started itself. The address is the page's from then on; the
// bridge and the permissions also ask the engine for the caller's origin, so a page is never
// taken for the one it is leaving or the one it loads.
void on_url_changed(const std::shared_ptr<WindowContext>& context, const QUrl& address) {
  const auto lead = context->window->committed_url();
  // Devices granted to one origin are not another's; a new document of the same origin tells
  // what it holds through its capture script.
  if (!is_origin_of(address, lead)) context->window->capture().released();
  context->window->page_committed(address);
  if (context->provisional && address == context->loading) context->provisional = false;
  tell_page_shown(*context, address, false);
  // The decider refuses a load before it starts, but the engine shows an address with no
  // network behind it (about:) without asking, where the program's script could not cancel the
  // page's way there: the page that led there failed to load, as when the service sends it on
  // to such an address. (A page's own history entries keep its scheme: they are no such load.)
  const bool network = address.scheme() == "https" || address.scheme() == "http";
  if (!address.isEmpty() && !network && !allowed_in_window(*context, address) && lead &&
      context->load_failed_hook) {
    gio::post_to_main([context, lead = *lead] {
      context->load_failed_hook(
          *context->window,
          shell::LoadFailure{.target = lead, .error = shell::LoadError::other, .page = lead});
    });
  }
}

// The engine's process under the page ended; the view then holds only a picture.
void on_render_process_gone(WindowContext& context) {
  shell::PageLost lost{.shown = context.window->committed_url(), .loading = std::nullopt};
  if (context.provisional) lost.loading = parse_address(context.loading);
  // An address the program asked for while the page hung: the engine may not have started it.
  const auto asked = context.window->pending_load();
  if (asked) lost.loading = parse_address(*asked);
  context.window->load_ended();
  if (context.answer_watch) context.answer_watch->process_ended();
  context.ended_with_process.clear();
  if (context.load_under_way) context.ended_with_process.push_back(context.loading);
  if (asked && !(context.load_under_way && *asked == context.loading)) {
    context.ended_with_process.push_back(*asked);
  }
  context.load_under_way = false;
  // Whatever commits next is news.
  context.provisional = false;
  context.shown_address.clear();
  if (context.page_lost_hook) context.page_lost_hook(*context.window, lost);
}

QWebEngineScript main_frame_script(const QString& name, const std::string& source) {
  QWebEngineScript script;
  script.setName(name);
  script.setSourceCode(QString::fromStdString(source));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(false);
  script.setWorldId(QWebEngineScript::MainWorld);
  return script;
}

// The engine lets a click's window.open make a page that the program then never shows, and hands
// the caller that page's window. The shell opens no second window, so every frame's window.open
// answers null, as a refused window does, and the page takes its own way on.
QWebEngineScript no_windows_script() {
  QWebEngineScript script;
  script.setName("veq-no-windows");
  script.setSourceCode(
      "Object.defineProperty(window,'open',{value:function open(){return null;},"
      "writable:true,configurable:true});");
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(true);
  script.setWorldId(QWebEngineScript::MainWorld);
  return script;
}

// The engine loads an about: address in the window's page without asking the page's
// navigation hook, and the old document is gone at once. The program's own world cancels the
// page's navigations there as they begin (a page's script, link or refresh), so the page stays
// as it does for every other address the policy refuses; the page's scripts take no part.
QWebEngineScript no_unasked_pages_script() {
  QWebEngineScript script;
  script.setName("veq-no-unasked-pages");
  script.setSourceCode(
      "if(typeof navigation==='object')navigation.addEventListener('navigate',function(e){"
      "if(e.cancelable&&/^about:/i.test(e.destination.url))e.preventDefault();});");
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(false);
  script.setWorldId(PROGRAM_WORLD);
  return script;
}

void apply_settings(QWebEngineSettings& settings) {
  // The engine's own error page, in English and with no way on, is never shown.
  settings.setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  settings.setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  settings.setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
  settings.setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings.setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
}

void place_window(QWidget& window, const shell::WindowEntry& entry) {
  window.setWindowTitle(QString::fromStdString(entry.title));
  window.resize(static_cast<int>(entry.size.width), static_cast<int>(entry.size.height));
  if (entry.min_size) {
    window.setMinimumSize(static_cast<int>(entry.min_size->width),
                          static_cast<int>(entry.min_size->height));
  }
  if (entry.max_size) {
    window.setMaximumSize(static_cast<int>(entry.max_size->width),
                          static_cast<int>(entry.max_size->height));
  }
  // Only an X11 window manager takes a place from the client; a Wayland compositor places the
  // window itself.
  if (entry.center && QGuiApplication::platformName() != "wayland") {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame(QPoint(), window.size());
      frame.moveCenter(screen->geometry().center());
      window.move(frame.topLeft());
    }
  }
  Qt::WindowFlags flags = window.windowFlags();
  if (!entry.decorations) flags |= Qt::FramelessWindowHint;
  if (entry.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (entry.always_on_bottom) flags |= Qt::WindowStaysOnBottomHint;
  if (!entry.closable) flags &= ~Qt::WindowCloseButtonHint;
  window.setWindowFlags(flags);
  if (!entry.resizable) window.setFixedSize(window.size());
  if (!entry.focus) window.setAttribute(Qt::WA_ShowWithoutActivating);
  if (entry.maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
  if (entry.fullscreen) window.setWindowState(window.windowState() | Qt::WindowFullScreen);
}

std::vector<url::Url> browser_page_list(const WindowContext& context) {
  std::vector<url::Url> pages;
  for (const auto& [page, hook] : context.browser_pages) pages.push_back(page);
  return pages;
}

// Back and forward in the window's history, as in browsers, passing over browser pages:
// Alt+Left and Alt+Right, and the keyboard's own keys for them; F6 moves between the notice
// bar and the page; Ctrl+W closes the window as its title bar does, Ctrl+Q ends the program.
void add_shortcuts(QWidget& window, QWebEngineView& view, NoticeBar& notice_bar,
                   const std::shared_ptr<WindowContext>& context,
                   std::shared_ptr<gio::Runtime> runtime) {
  const auto bind = [&window](QKeySequence keys, auto action) {
    auto* shortcut = new QShortcut(keys, &window);
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window, action);
  };
  // A step is a load the program asked for, as one by address is (a hung page may hold it).
  const auto back = [&view, context] {
    const auto to = step_history(view, browser_page_list(*context), HistoryDirection::back);
    if (to) context->window->load_requested(*to);
  };
  const auto forward = [&view, context] {
    const auto to = step_history(view, browser_page_list(*context), HistoryDirection::forward);
    if (to) context->window->load_requested(*to);
  };
  bind(QKeySequence(Qt::ALT | Qt::Key_Left), back);
  bind(QKeySequence(Qt::Key_Back), back);
  bind(QKeySequence(Qt::ALT | Qt::Key_Right), forward);
  bind(QKeySequence(Qt::Key_Forward), forward);
  bind(QKeySequence(Qt::Key_F6), [&view, &notice_bar] {
    if (notice_bar.isVisible() && !notice_bar.isAncestorOf(QApplication::focusWidget())) {
      notice_bar.focus_first();
    } else {
      view.setFocus(Qt::ShortcutFocusReason);
    }
  });
  bind(QKeySequence(Qt::CTRL | Qt::Key_W), [&window] { window.close(); });
  bind(QKeySequence(Qt::CTRL | Qt::Key_Q), [runtime] { runtime->request_exit(0); });
}

std::string start_address(const shell::WindowEntry& entry) {
  std::string address =
      std::string(shell::ASSET_SCHEME) + "://" + std::string(shell::ASSET_HOST) + "/";
  // The page set answers its root with the index page.
  if (entry.start_page != "index.html") address += entry.start_page;
  return address;
}

void connect_page(const std::shared_ptr<WindowContext>& context, WebPage& page) {
  QObject::connect(&page, &QWebEnginePage::loadingChanged, &page,
                   [context, &page](const QWebEngineLoadingInfo& info) {
                     on_loading_changed(context, page, info);
                   });
  QObject::connect(&page, &QWebEnginePage::urlChanged, &page,
                   [context](const QUrl& address) { on_url_changed(context, address); });
  QObject::connect(&page, &QWebEnginePage::renderProcessTerminated, &page,
                   [context](QWebEnginePage::RenderProcessTerminationStatus, int) {
                     context->window->capture().released();
                     on_render_process_gone(*context);
                   });
  QObject::connect(&page, &QWebEnginePage::featurePermissionRequested, &page,
                   [context, &page](const QUrl& origin, QWebEnginePage::Feature feature) {
                     if (answer_feature_request(page, origin, feature, context->media_hook,
                                                context->window->committed_url())) {
                       context->window->capture().granted(feature);
                     }
                   });
  // A certificate the engine refused stays refused: no exception is ever made for it.
  QObject::connect(&page, &QWebEnginePage::certificateError, &page,
                   [](const QWebEngineCertificateError& error) {
                     QWebEngineCertificateError refused = error;
                     refused.rejectCertificate();
                   });
  // The shell makes no second window: the request is left unanswered, so nothing opens,
  // whatever the hook says.
  QObject::connect(&page, &QWebEnginePage::newWindowRequested, &page,
                   [context](QWebEngineNewWindowRequest& request) {
                     const auto target = parse_address(request.requestedUrl());
                     if (target && context->new_window_hook)
                       context->new_window_hook(*target, shell::WindowFeatures{});
                   });
}

}  // namespace

WebWindowBuilder::WebWindowBuilder(std::shared_ptr<gio::Runtime> runtime,
                                   QWebEngineProfile* profile, BridgeSchemeHandler* bridge,
                                   shell::WindowEntry entry)
    : runtime_(std::move(runtime)), profile_(profile), bridge_(bridge), entry_(std::move(entry)) {}

void WebWindowBuilder::add_init_script(std::string source) {
  init_scripts_.push_back(std::move(source));
}

void WebWindowBuilder::on_navigation(shell::NavigationHook hook) {
  navigation_hook_ = std::move(hook);
}

void WebWindowBuilder::send_to_browser(url::Url page, shell::BrowserPageHook hook) {
  browser_pages_.push_back(BrowserPage{std::move(page), std::move(hook)});
}

void WebWindowBuilder::on_new_window(shell::NewWindowHook hook) {
  new_window_hook_ = std::move(hook);
}

void WebWindowBuilder::on_page_shown(shell::PageShownHook hook) {
  page_shown_hook_ = std::move(hook);
}

void WebWindowBuilder::on_media_request(shell::MediaHook hook) { media_hook_ = std::move(hook); }

void WebWindowBuilder::on_download(shell::DownloadHook hook) { download_hook_ = std::move(hook); }

void WebWindowBuilder::on_load_failed(shell::LoadFailedHook hook) {
  load_failed_hook_ = std::move(hook);
}

void WebWindowBuilder::on_page_lost(shell::PageLostHook hook) { page_lost_hook_ = std::move(hook); }

void WebWindowBuilder::on_page_unresponsive(std::chrono::milliseconds after,
                                            shell::PageUnresponsiveHook hook) {
  unresponsive_after_ = after;
  page_unresponsive_hook_ = std::move(hook);
}

void WebWindowBuilder::on_capture_changed(shell::CaptureHook hook) {
  capture_hook_ = std::move(hook);
}

void WebWindowBuilder::on_context_menu(shell::ContextMenuHook hook) {
  context_menu_hook_ = std::move(hook);
}

shell::Expected<std::shared_ptr<shell::Window>> WebWindowBuilder::build() {
  if (runtime_->window(entry_.label)) {
    return shell::Error{"a window labelled " + entry_.label + " already exists"};
  }
  auto web_window = std::make_shared<WebWindow>(entry_.label);
  auto context = std::make_shared<WindowContext>();
  context->runtime = runtime_;
  context->window = web_window;
  context->navigation_hook = std::move(navigation_hook_);
  context->new_window_hook = std::move(new_window_hook_);
  for (auto& [page, hook] : browser_pages_) context->browser_pages.emplace_back(page, hook);
  context->page_shown_hook = std::move(page_shown_hook_);
  context->media_hook = std::move(media_hook_);
  context->load_failed_hook = std::move(load_failed_hook_);
  context->page_lost_hook = std::move(page_lost_hook_);
  context->context_menu_hook = std::move(context_menu_hook_);
  web_window->capture().set_hook(std::move(capture_hook_));

  auto* window = new MainWidget;
  window->setAttribute(Qt::WA_DeleteOnClose);
  // A notice, when there is one, sits above the web view, which takes the rest.
  auto* column = new QVBoxLayout(window);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* view = new WebView(window);
  auto* notice_bar = new NoticeBar(window, view);
  auto* announcer = new Announcer(window);
  auto* page = new WebPage(profile_, view, [context](const QUrl& target, bool main_frame) {
    return decide_navigation(*context, target, main_frame);
  });
  // Kept by the page itself: the engine gives them to every renderer the page gets.
  page->scripts().insert(main_frame_script("veq-bridge", BRIDGE_SCRIPT));
  page->scripts().insert(main_frame_script("veq-capture", CAPTURE_SCRIPT));
  page->scripts().insert(no_windows_script());
  page->scripts().insert(no_unasked_pages_script());
  for (std::size_t i = 0; i < init_scripts_.size(); ++i) {
    page->scripts().insert(main_frame_script(QString("veq-init-%1").arg(i), init_scripts_[i]));
  }
  apply_settings(*page->settings());
  page->set_download_rule([hook = std::move(download_hook_), web_window] {
    return hook && hook(shell::PageRequest{web_window->committed_url()});
  });
  view->setPage(page);
  if (page_unresponsive_hook_) {
    context->answer_watch = std::make_unique<AnswerWatch>(
        page, unresponsive_after_,
        [web_window, hook = std::move(page_unresponsive_hook_)] { hook(*web_window); });
  }
  view->open_menu = [context, view](const QPoint& where) {
    open_context_menu(*view, where, context->context_menu_hook, context->window->committed_url(),
                      browser_page_list(*context));
  };
  view->hand_focus_on = [notice_bar](bool next) { return notice_bar->take_focus_from_page(next); };
  column->addWidget(notice_bar);
  column->addWidget(view, 1);
  place_window(*window, entry_);
  add_shortcuts(*window, *view, *notice_bar, context, runtime_);
  lead_focus_into_page(*view);
  connect_page(context, *page);
  window->close_prevented = [context] {
    shell::WindowEvent event(shell::WindowEventKind::close_requested);
    context->runtime->dispatch_window_event(*context->window, event);
    return event.close_prevented();
  };
  web_window->attach(window, view, notice_bar, announcer);
  QObject::connect(window, &QObject::destroyed, [context] {
    context->window->detach();
    context->runtime->remove_window(context->window->label());
    g_application_release(context->runtime->application());
  });

  g_application_hold(runtime_->application());
  runtime_->add_window(web_window, [web_window](const std::string& event,
                                                const std::string& payload) {
    gio::post_to_main([web_window, event, payload] { web_window->emit_to_page(event, payload); });
  });
  bridge_->add_window(web_window);
  web_window->load(QUrl(QString::fromStdString(start_address(entry_))));
  if (entry_.visible) {
    window->show();
    if (entry_.focus) {
      window->raise();
      window->activateWindow();
    }
  }
  return std::shared_ptr<shell::Window>(web_window);
}

}  // namespace veq::qt
