#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell-linux/gtk/announcer.h"
#include "shell-linux/gtk/browser_pages.h"
#include "shell-linux/gtk/notice_bar.h"
#include "shell/setup.h"
#include "shell/window.h"

namespace veq::gio {
class Runtime;
}  // namespace veq::gio

namespace veq::gtk {

// A toplevel GTK window holding one web view. The widgets are touched on the main thread only;
// the public operations marshal there.
class WebWindow : public shell::Window {
 public:
  explicit WebWindow(std::string label) : label_(std::move(label)) {}

  const std::string& label() const override { return label_; }
  shell::Status unminimize() override;
  shell::Status show() override;
  shell::Status set_focus() override;
  shell::Status hide() override;
  shell::Expected<url::Url> current_url() override;
  shell::Status navigate(const url::Url& target) override;
  shell::Status reload() override;
  shell::Status end_page_process() override;
  shell::Status warm_connection(const url::Url& origin) override;
  shell::Status show_notice(shell::Notice notice) override;
  shell::Status hide_notice() override;
  shell::Status announce(const std::string& text) override;

  // Main thread only.
  void attach(GtkWindow* window, WebKitWebView* view, std::unique_ptr<NoticeBar> notice_bar);
  void detach();
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // Application events that documents of the page subscribed to, each document named by the
  // token its web process gave it; a newly committed page starts with none.
  void subscribe(guint64 document, std::string event) {
    subscriptions_.emplace(std::move(event), document);
  }
  void emit_to_page(const std::string& event, const std::string& payload_json);
  // The address of the page the web view last committed, read when it committed: unlike the
  // view's address, it does not change when a navigation merely starts.
  const std::optional<url::Url>& committed_url() const { return committed_url_; }
  void page_committed();
  // F6: the keyboard focus from the page to the notice bar on show, or back; false without one.
  bool move_between_panes();
  // A load the program asked for, by the address it goes to: until it commits or ends, the
  // view names it while the page on show is still the one before.
  void load_requested(const char* address) { requested_address_ = address ? address : ""; }
  const std::string& requested_address() const { return requested_address_; }
  void load_ended() { requested_address_.clear(); }

 private:
  template <class F>
  shell::Status with_window(F&& action);

  std::string label_;
  GtkWindow* window_ = nullptr;  // null once the window is destroyed
  WebKitWebView* view_ = nullptr;
  std::unique_ptr<NoticeBar> notice_bar_;
  std::unique_ptr<Announcer> announcer_;
  std::set<std::pair<std::string, guint64>> subscriptions_;
  std::optional<url::Url> committed_url_;
  std::string requested_address_;
};

class WebWindowBuilder : public shell::WindowBuilder {
 public:
  WebWindowBuilder(std::shared_ptr<gio::Runtime> runtime, WebKitWebContext* context,
                   shell::WindowEntry entry);

  void add_init_script(std::string source) override;
  void on_navigation(shell::NavigationHook hook) override;
  void on_new_window(shell::NewWindowHook hook) override;
  void send_to_browser(url::Url page, shell::BrowserPageHook hook) override;
  void on_page_shown(shell::PageShownHook hook) override;
  void on_media_request(shell::MediaHook hook) override;
  void on_download(shell::DownloadHook hook) override;
  void on_load_failed(shell::LoadFailedHook hook) override;
  void on_page_lost(shell::PageLostHook hook) override;
  void on_capture_changed(shell::CaptureHook hook) override;
  void on_page_unresponsive(std::chrono::milliseconds after,
                            shell::PageUnresponsiveHook hook) override;
  void on_context_menu(shell::ContextMenuHook hook) override;
  shell::Expected<std::shared_ptr<shell::Window>> build() override;

 private:
  std::shared_ptr<gio::Runtime> runtime_;
  WebKitWebContext* context_;
  shell::WindowEntry entry_;
  std::vector<std::string> init_scripts_;
  shell::NavigationHook navigation_hook_;
  shell::NewWindowHook new_window_hook_;
  BrowserPages browser_pages_;
  shell::PageShownHook page_shown_hook_;
  shell::MediaHook media_hook_;
  shell::DownloadHook download_hook_;
  shell::LoadFailedHook load_failed_hook_;
  shell::PageLostHook page_lost_hook_;
  shell::CaptureHook capture_hook_;
  std::chrono::milliseconds unresponsive_after_{};
  shell::PageUnresponsiveHook page_unresponsive_hook_;
  shell::ContextMenuHook context_menu_hook_;
};

}  // namespace veq::gtk
