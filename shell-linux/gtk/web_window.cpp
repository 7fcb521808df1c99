#include "shell-linux/gtk/web_window.h"

#include <gdk/gdkwayland.h>

#include <string>

#include "base/glib_ptr.h"
#include "shell-linux/gio/activation_token.h"
#include "shell-linux/gio/main_thread.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/gtk/answer_watch.h"
#include "shell-linux/gtk/capture_state.h"
#include "shell-linux/gtk/context_menu.h"
#include "shell-linux/gtk/downloads.h"
#include "shell-linux/gtk/drawing_policy.h"
#include "shell-linux/gtk/engine_features_report.h"
#include "shell-linux/gtk/history_steps.h"
#include "shell-linux/gtk/load_errors.h"
#include "shell-linux/gtk/media_permissions.h"
#include "shell-linux/gtk/page_focus.h"
#include "shell-linux/gtk/script_bridge.h"
#include "shell-linux/web_process_messages.h"
#include "shell/local_pages.h"

namespace veq::gtk {

// ---- window operations ----

template <class F>
shell::Status WebWindow::with_window(F&& action) {
  return gio::call_on_main([&]() -> shell::Status {
    if (!window_) return shell::Error{"window " + label_ + " is closed"};
    action(window_);
    return {};
  });
}

shell::Status WebWindow::unminimize() {
  return with_window([](GtkWindow* window) { gtk_window_deiconify(window); });
}

shell::Status WebWindow::show() {
  return with_window([](GtkWindow* window) { gtk_widget_show(GTK_WIDGET(window)); });
}

shell::Status WebWindow::set_focus() {
  return with_window([](GtkWindow* window) {
    if (!gtk_widget_get_visible(GTK_WIDGET(window))) return;  // focus needs a shown window
    // With the token of the request that asked for this, the window manager lets it through.
    if (auto token = gio::take_activation_token())
      gtk_window_set_startup_id(window, token->c_str());
    gtk_window_present(window);
  });
}

shell::Status WebWindow::hide() {
  return with_window([](GtkWindow* window) { gtk_widget_hide(GTK_WIDGET(window)); });
}

shell::Expected<url::Url> WebWindow::current_url() {
  return gio::call_on_main([&]() -> shell::Expected<url::Url> {
    if (!view_) return shell::Error{"window " + label_ + " is closed"};
    const char* address = webkit_web_view_get_uri(view_);
    if (!address) return shell::Error{"the web view shows no address"};
    auto parsed = url::Url::parse(address);
    if (!parsed) return shell::Error{std::string("unreadable address: ") + address};
    return std::move(*parsed);
  });
}

shell::Status WebWindow::navigate(const url::Url& target) {
  return gio::call_on_main([&]() -> shell::Status {
    if (!view_) return shell::Error{"window " + label_ + " is closed"};
    load_requested(target.href().c_str());
    webkit_web_view_load_uri(view_, target.href().c_str());
    return {};
  });
}

shell::Status WebWindow::reload() {
  return gio::call_on_main([&]() -> shell::Status {
    if (!view_) return shell::Error{"window " + label_ + " is closed"};
    load_requested(webkit_web_view_get_uri(view_));
    webkit_web_view_reload(view_);
    return {};
  });
}

// The engine tells the view's handler of the end at once, before this returns.
shell::Status WebWindow::end_page_process() {
  return gio::call_on_main([&]() -> shell::Status {
    if (!view_) return shell::Error{"window " + label_ + " is closed"};
    webkit_web_view_terminate_web_process(view_);
    return {};
  });
}

// The web-process module gives the document on show a preconnect hint; the engine then opens the
// connection as it does for the one in the launcher's answer.
shell::Status WebWindow::warm_connection(const url::Url& origin) {
  return gio::call_on_main([&]() -> shell::Status {
    if (!view_) return shell::Error{"window " + label_ + " is closed"};
    webkit_web_view_send_message_to_page(
        view_,
        webkit_user_message_new(web_process::WARM_CONNECTION_MESSAGE,
                                g_variant_new_string(origin.href().c_str())),
        nullptr, nullptr, nullptr);
    return {};
  });
}

// The bar lives and goes with the window (attach, detach).
shell::Status WebWindow::show_notice(shell::Notice notice) {
  return with_window([&](GtkWindow*) { notice_bar_->show(std::move(notice)); });
}

shell::Status WebWindow::hide_notice() {
  return with_window([&](GtkWindow*) { notice_bar_->hide(); });
}

shell::Status WebWindow::announce(const std::string& text) {
  return with_window([&](GtkWindow*) { announcer_->announce(text); });
}

bool WebWindow::move_between_panes() {
  if (!view_ || !notice_bar_->shown()) return false;
  if (notice_bar_->has_focus()) {
    gtk_widget_grab_focus(GTK_WIDGET(view_));
  } else {
    notice_bar_->focus();
  }
  return true;
}

void WebWindow::attach(GtkWindow* window, WebKitWebView* view,
                       std::unique_ptr<NoticeBar> notice_bar) {
  window_ = window;
  view_ = view;
  notice_bar_ = std::move(notice_bar);
  announcer_ = std::make_unique<Announcer>(window);
}

void WebWindow::emit_to_page(const std::string& event, const std::string& payload_json) {
  if (!view_) return;
  for (auto it = subscriptions_.lower_bound({event, 0});
       it != subscriptions_.end() && it->first == event; ++it) {
    webkit_web_view_send_message_to_page(
        view_,
        webkit_user_message_new(
            web_process::BRIDGE_EVENT_MESSAGE,
            g_variant_new("(tss)", it->second, event.c_str(), payload_json.c_str())),
        nullptr, nullptr, nullptr);
  }
}

void WebWindow::page_committed() {
  subscriptions_.clear();
  requested_address_.clear();
  const char* address = view_ ? webkit_web_view_get_uri(view_) : nullptr;
  committed_url_ = address ? url::Url::parse(address) : std::nullopt;
}

void WebWindow::detach() {
  window_ = nullptr;
  view_ = nullptr;
  notice_bar_.reset();
  announcer_.reset();
}

// ---- signal wiring ----

namespace {

// What the signal handlers of one window need; owned by the toplevel widget.
struct WindowContext {
  std::shared_ptr<gio::Runtime> runtime;
  std::shared_ptr<WebWindow> window;
  shell::NavigationHook navigation_hook;
  shell::NewWindowHook new_window_hook;
  BrowserPages browser_pages;
  shell::PageShownHook page_shown_hook;
  bool provisional = false;  // a load is on its way and has not committed
  std::string shown_address{};
  shell::MediaHook media_hook;
  shell::LoadFailedHook load_failed_hook;
  shell::PageLostHook page_lost_hook;
  shell::ContextMenuHook context_menu_hook;
  // The time of the last Tab that reached the page (see on_key_press).
  std::optional<guint32> page_tab_time{};
  std::unique_ptr<AnswerWatch> answer_watch{};
};

WindowContext& context_of(gpointer data) { return *static_cast<WindowContext*>(data); }

std::string request_uri(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(decision);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  return uri ? uri : "";
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer data) {
  auto& context = context_of(data);
  if (decide_browser_page(context.browser_pages, decision, type)) return TRUE;
  // The engine asks this for frames inside a page as well and does not say which frame a
  // navigation is for, so the hook holds frames to the same addresses as the window.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto target = url::Url::parse(request_uri(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    // An address that cannot be read cannot be checked: it is not loaded.
    if (target && (!context.navigation_hook || context.navigation_hook(*target))) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // The shell makes no second window; every request is refused whatever the hook says.
    auto target = url::Url::parse(request_uri(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
    if (target && context.new_window_hook)
      context.new_window_hook(*target, shell::WindowFeatures{});
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return download_unshowable_response(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  return FALSE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) { return nullptr; }

gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer data) {
  auto& context = context_of(data);
  answer_permission_request(request, context.media_hook, context.window->committed_url());
  return TRUE;
}

void tell_page_shown(WebKitWebView* view, WindowContext& context, bool new_document) {
  const char* address = webkit_web_view_get_uri(view);
  if (!address || (!new_document && context.shown_address == address)) return;
  context.shown_address = address;
  auto page = url::Url::parse(address);
  // A notice belongs to a page the program could name.
  if (!page) static_cast<void>(context.window->hide_notice());
  if (page && context.page_shown_hook) context.page_shown_hook(*context.window, *page);
}

// The first report holds: every web process runs the same engine.
void learn_engine_features(const WindowContext& context, shell::EngineFeatures features) {
  if (context.runtime->engine_features()) return;
  context.runtime->learn_engine_features(features);
  // The page on show was told before the answer was there.
  if (auto page = context.window->current_url(); page && context.page_shown_hook) {
    context.page_shown_hook(*context.window, *page);
  }
}

gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer data) {
  auto& context = context_of(data);
  if (const auto features = reported_engine_features(message)) {
    learn_engine_features(context, *features);
    return TRUE;
  }
  return handle_bridge_message(context.runtime, context.window, message);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& context = context_of(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      context.provisional = true;
      break;
    case WEBKIT_LOAD_COMMITTED:
      context.window->page_committed();
      if (context.answer_watch) context.answer_watch->page_committed();
      draw_page(view, context.window->committed_url());
      context.provisional = false;
      tell_page_shown(view, context, true);
      break;
    case WEBKIT_LOAD_FINISHED:
      context.provisional = false;  // also the end of a load that failed before committing
      context.window->load_ended();
      break;
    default:
      break;
  }
}

// Also a move within the document, which commits nothing.
void on_uri_changed(WebKitWebView* view, GParamSpec*, gpointer data) {
  auto& context = context_of(data);
  // The address of a load on its way, or only asked for, counts once the load commits: a page
  // that does not answer may never let it start.
  if (context.provisional) return;
  const char* address = webkit_web_view_get_uri(view);
  if (address && context.window->requested_address() == address) return;
  // The view names something else: the request was refused or replaced.
  context.window->load_ended();
  tell_page_shown(view, context, false);
}

void tell_load_failed(WindowContext& context, const char* failing_uri, shell::LoadError error) {
  auto target = url::Url::parse(failing_uri ? failing_uri : "");
  if (!target || !context.load_failed_hook) return;
  context.load_failed_hook(
      *context.window,
      shell::LoadFailure{
          .target = std::move(*target), .error = error, .page = context.window->committed_url()});
}

// Returns TRUE always: the engine's own error page, in English and with no way on, is never
// shown.
gboolean on_failed_load(WebKitWebView* view, WebKitLoadEvent, const char* failing_uri,
                        GError* error, gpointer data) {
  auto& context = context_of(data);
  if (take_stopped_browser_page(context.browser_pages, failing_uri)) return TRUE;
  // A redirect that leads nowhere the engine goes fails the load of the page that led there,
  // which the view still names.
  const char* target = failing_uri;
  if (const char* address = webkit_web_view_get_uri(view);
      address && is_refused_destination(error)) {
    target = address;
  }
  tell_load_failed(context, target, classify_load_error(error));
  return TRUE;
}

// A certificate the engine refused stays refused: no exception is ever made for it.
gboolean on_load_failed_with_tls_errors(WebKitWebView*, const char* failing_uri, GTlsCertificate*,
                                        GTlsCertificateFlags, gpointer data) {
  tell_load_failed(context_of(data), failing_uri, shell::LoadError::certificate_refused);
  return TRUE;
}

// Any end, the program's own (end_page_process) included; the view then holds only a picture.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason,
                               gpointer data) {
  auto& context = context_of(data);
  shell::PageLost lost{.shown = context.window->committed_url(), .loading = std::nullopt};
  // While it is told, the view still names the page it was loading, or was asked to load.
  if (const char* address = webkit_web_view_get_uri(view);
      address && (context.provisional || !context.window->requested_address().empty())) {
    lost.loading = url::Url::parse(address);
  }
  // Whatever commits next is news.
  context.provisional = false;
  context.shown_address.clear();
  context.window->load_ended();
  if (context.answer_watch) context.answer_watch->process_ended();
  if (context.page_lost_hook) context.page_lost_hook(*context.window, lost);
}

gboolean on_menu_opened(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                        gpointer data) {
  auto& context = context_of(data);
  const bool show =
      rebuild_context_menu(menu, context.context_menu_hook, context.window->committed_url(),
                           context.window->web_view(), context.browser_pages);
  return show ? FALSE : TRUE;
}

// Back and forward in the window's history, as in browsers: Alt+Left and Alt+Right, and the
// keyboard's own keys for them.
gboolean walk_history(WebWindow& window, const BrowserPages& browser_pages, guint key,
                      GdkModifierType modifiers) {
  WebKitWebView* view = window.web_view();
  const bool back = (modifiers == GDK_MOD1_MASK && key == GDK_KEY_Left) ||
                    (modifiers == 0 && key == GDK_KEY_Back);
  const bool forward = (modifiers == GDK_MOD1_MASK && key == GDK_KEY_Right) ||
                       (modifiers == 0 && key == GDK_KEY_Forward);
  const auto step = [&](HistoryDirection direction) {
    WebKitBackForwardListItem* item = history_step_item(view, browser_pages, direction);
    if (!item) return;
    window.load_requested(webkit_back_forward_list_item_get_uri(item));
    webkit_web_view_go_to_back_forward_list_item(view, item);
  };
  if (back) step(HistoryDirection::back);
  if (forward) step(HistoryDirection::forward);
  return back || forward;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer data) {
  auto& context = context_of(data);
  shell::WindowEvent event(shell::WindowEventKind::close_requested);
  context.runtime->dispatch_window_event(*context.window, event);
  return event.close_prevented();
}

// A Tab that moves the focus out of the page's last (or first) control comes back from the
// engine as a key the page left alone, after the engine has already moved the focus on: acted
// on again, it would pass over the notice bar's first button. The second coming of the same key
// press is dropped.
gboolean tab_already_taken(GtkWindow* window, WindowContext& context, const GdkEventKey* event) {
  if (event->keyval != GDK_KEY_Tab && event->keyval != GDK_KEY_ISO_Left_Tab &&
      event->keyval != GDK_KEY_KP_Tab)
    return FALSE;
  if (gtk_window_get_focus(window) == GTK_WIDGET(context.window->web_view())) {
    context.page_tab_time = event->time;
    return FALSE;
  }
  const bool again = context.page_tab_time == event->time;
  context.page_tab_time.reset();
  return again;
}

gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer data) {
  auto& context = context_of(data);
  const auto modifiers =
      static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  if (tab_already_taken(GTK_WINDOW(widget), context, event)) return TRUE;
  // F6 moves between the window's panes, as in GNOME's programs: the page and the notice bar.
  if (event->keyval == GDK_KEY_F6 && (modifiers & ~GDK_SHIFT_MASK) == 0 &&
      context.window->move_between_panes())
    return TRUE;
  if (walk_history(*context.window, context.browser_pages, event->keyval, modifiers)) return TRUE;
  if (modifiers != GDK_CONTROL_MASK) return FALSE;
  switch (gdk_keyval_to_lower(event->keyval)) {
    case GDK_KEY_w:  // close request, handled like the title bar's
      gtk_window_close(GTK_WINDOW(widget));
      return TRUE;
    case GDK_KEY_q:
      context.runtime->request_exit(0);
      return TRUE;
    default:
      return FALSE;
  }
}

void on_destroy(GtkWidget*, gpointer data) {
  auto& context = context_of(data);
  context.window->detach();
  context.runtime->remove_window(context.window->label());
  g_application_release(context.runtime->application());
}

void delete_context(gpointer data, GClosure*) { delete static_cast<WindowContext*>(data); }

std::string start_address(const shell::WindowEntry& entry) {
  std::string address =
      std::string(shell::ASSET_SCHEME) + "://" + std::string(shell::ASSET_HOST) + "/";
  // The page set answers its root with the index page.
  if (entry.start_page != "index.html") address += entry.start_page;
  return address;
}

glib::GObjectPtr<WebKitSettings> make_settings(const shell::WindowEntry& entry) {
  glib::GObjectPtr<WebKitSettings> settings(webkit_settings_new());
  g_object_set(settings.get(), "enable-media-stream", TRUE, "enable-webrtc", TRUE, nullptr);
  if (entry.devtools) webkit_settings_set_enable_developer_extras(settings.get(), *entry.devtools);
  if (entry.user_agent) webkit_settings_set_user_agent(settings.get(), entry.user_agent->c_str());
  return settings;
}

}  // namespace

WebWindowBuilder::WebWindowBuilder(std::shared_ptr<gio::Runtime> runtime, WebKitWebContext* context,
                                   shell::WindowEntry entry)
    : runtime_(std::move(runtime)), context_(context), entry_(std::move(entry)) {}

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

void WebWindowBuilder::on_capture_changed(shell::CaptureHook hook) {
  capture_hook_ = std::move(hook);
}

void WebWindowBuilder::on_page_unresponsive(std::chrono::milliseconds after,
                                            shell::PageUnresponsiveHook hook) {
  unresponsive_after_ = after;
  page_unresponsive_hook_ = std::move(hook);
}

void WebWindowBuilder::on_context_menu(shell::ContextMenuHook hook) {
  context_menu_hook_ = std::move(hook);
}

shell::Expected<std::shared_ptr<shell::Window>> WebWindowBuilder::build() {
  if (runtime_->window(entry_.label)) {
    return shell::Error{"a window labelled " + entry_.label + " already exists"};
  }
  glib::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  for (const auto& source : init_scripts_) {
    const glib::Owned<WebKitUserScript, webkit_user_script_unref> script(
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
  }
  auto settings = make_settings(entry_);
  send_browser_pages(context_, browser_pages_);

  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                            "user-content-manager", content.get(), "settings",
                                            settings.get(), nullptr));
  auto* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // A notice, when there is one, sits above the web view, which takes the rest.
  auto notice_bar = std::make_unique<NoticeBar>(GTK_WIDGET(view));
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), notice_bar->widget(), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);

  gtk_window_set_title(window, entry_.title.c_str());
  gtk_window_set_default_size(window, static_cast<int>(entry_.size.width),
                              static_cast<int>(entry_.size.height));
  if (entry_.min_size || entry_.max_size) {
    GdkGeometry geometry{};
    int hints = 0;
    if (entry_.min_size) {
      geometry.min_width = static_cast<int>(entry_.min_size->width);
      geometry.min_height = static_cast<int>(entry_.min_size->height);
      hints |= GDK_HINT_MIN_SIZE;
    }
    if (entry_.max_size) {
      geometry.max_width = static_cast<int>(entry_.max_size->width);
      geometry.max_height = static_cast<int>(entry_.max_size->height);
      hints |= GDK_HINT_MAX_SIZE;
    }
    gtk_window_set_geometry_hints(window, nullptr, &geometry, static_cast<GdkWindowHints>(hints));
  }
  // Only an X11 window manager takes a place from the client; a Wayland compositor places the
  // window itself, and GTK would look for the pointer's monitor in vain.
  if (entry_.center && !GDK_IS_WAYLAND_DISPLAY(gtk_widget_get_display(GTK_WIDGET(window)))) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_resizable(window, entry_.resizable);
  gtk_window_set_decorated(window, entry_.decorations);
  gtk_window_set_deletable(window, entry_.closable);
  gtk_window_set_keep_above(window, entry_.always_on_top);
  gtk_window_set_keep_below(window, entry_.always_on_bottom);
  gtk_window_set_focus_on_map(window, entry_.focus);
  if (entry_.maximized) gtk_window_maximize(window);
  if (entry_.fullscreen) gtk_window_fullscreen(window);

  auto web_window = std::make_shared<WebWindow>(entry_.label);
  web_window->attach(window, view, std::move(notice_bar));
  auto* context = new WindowContext{.runtime = runtime_,
                                    .window = web_window,
                                    .navigation_hook = std::move(navigation_hook_),
                                    .new_window_hook = std::move(new_window_hook_),
                                    .browser_pages = std::move(browser_pages_),
                                    .page_shown_hook = std::move(page_shown_hook_),
                                    .media_hook = std::move(media_hook_),
                                    .load_failed_hook = std::move(load_failed_hook_),
                                    .page_lost_hook = std::move(page_lost_hook_),
                                    .context_menu_hook = std::move(context_menu_hook_)};
  if (page_unresponsive_hook_) {
    context->answer_watch = std::make_unique<AnswerWatch>(
        view, unresponsive_after_,
        [web_window, hook = std::move(page_unresponsive_hook_)] { hook(*web_window); });
  }
  set_download_rule(view, web_window, std::move(download_hook_));
  if (capture_hook_) report_capture_changes(view, web_window, std::move(capture_hook_));
  // The context goes with the toplevel: freed when its destroy handler is disconnected.
  g_signal_connect_data(window, "destroy", G_CALLBACK(on_destroy), context, delete_context,
                        G_CONNECT_AFTER);
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), context);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), context);
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), context);
  g_signal_connect(view, "create", G_CALLBACK(on_create), context);
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), context);
  g_signal_connect(view, "user-message-received", G_CALLBACK(on_user_message), context);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), context);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_failed_load), context);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(on_load_failed_with_tls_errors),
                   context);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), context);
  g_signal_connect(view, "context-menu", G_CALLBACK(on_menu_opened), context);
  g_signal_connect(view, "notify::uri", G_CALLBACK(on_uri_changed), context);
  lead_focus_into_page(window, view);

  g_application_hold(runtime_->application());
  runtime_->add_window(web_window, [web_window](const std::string& event,
                                                const std::string& payload) {
    gio::post_to_main([web_window, event, payload] { web_window->emit_to_page(event, payload); });
  });
  const std::string first_address = start_address(entry_);
  draw_page(view, url::Url::parse(first_address));
  webkit_web_view_load_uri(view, first_address.c_str());
  gtk_widget_show(GTK_WIDGET(view));
  gtk_widget_show(column);
  if (entry_.visible) {
    gtk_widget_show(GTK_WIDGET(window));
    if (entry_.focus) gtk_window_present(window);
  }
  return std::shared_ptr<shell::Window>(web_window);
}

}  // namespace veq::gtk
