#pragma once

#include <QtCore/QPointer>
#include <QtWebEngineWidgets/QWebEngineView>
#include <QtWidgets/QWidget>

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "shell-linux/qt/announcer.h"
#include "shell-linux/qt/capture_state.h"
#include "shell-linux/qt/notice_bar.h"
#include "shell/setup.h"
#include "shell/window.h"

class QWebEngineProfile;

namespace veq::gio {
class Runtime;
}  // namespace veq::gio

namespace veq::qt {

class BridgeSchemeHandler;

// A toplevel Qt window holding one web view. The widgets are touched on the main thread only;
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
  shell::Status warm_connection(const url::Url& origin) override;
  shell::Status show_notice(shell::Notice notice) override;
  shell::Status hide_notice() override;
  shell::Status announce(const std::string& text) override;
  shell::Status end_page_process() override;

  // Main thread only.
  void attach(QWidget* window, QWebEngineView* view, NoticeBar* notice_bar, Announcer* announcer);
  void detach();
  QWidget* widget() const { return window_; }
  QWebEngineView* view() const { return view_; }
  // Application events that documents of the page subscribed to, each document named by the
  // token its bridge object made: only that document has the dispatcher the event goes to.
  void subscribe(std::string document, std::string event) {
    subscriptions_.emplace(std::move(event), std::move(document));
  }
  void emit_to_page(const std::string& event, const std::string& payload_json);
  // The address of the main frame's page as the engine last told it (page_committed).
  const std::optional<url::Url>& committed_url() const { return committed_url_; }
  void page_committed(const QUrl& address);
  // Loads the address in the view; until the engine starts the load, it is the current one.
  void load(const QUrl& address);
  // The address asked for last, while the engine has not ended its load (load_ended).
  std::optional<QUrl> pending_load() const {
    return load_pending_ ? std::optional<QUrl>(requested_) : std::nullopt;
  }
  void load_requested(const QUrl& address) {
    requested_ = address;
    load_pending_ = true;
  }
  void load_ended() { load_pending_ = false; }
  // What the page holds of the camera and the microphone.
  CaptureReport& capture() { return capture_; }

 private:
  template <class F>
  shell::Status with_window(F&& action);

  std::string label_;
  QPointer<QWidget> window_;  // null once the window is gone
  QPointer<QWebEngineView> view_;
  QPointer<NoticeBar> notice_bar_;
  QPointer<Announcer> announcer_;
  std::set<std::pair<std::string, std::string>> subscriptions_;
  std::optional<url::Url> committed_url_;
  QUrl requested_;
  bool load_pending_ = false;
  CaptureReport capture_{*this};
};

class WebWindowBuilder : public shell::WindowBuilder {
 public:
  WebWindowBuilder(std::shared_ptr<gio::Runtime> runtime, QWebEngineProfile* profile,
                   BridgeSchemeHandler* bridge, shell::WindowEntry entry);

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
  void on_context_menu(shell::ContextMenuHook hook) override;
  void on_page_unresponsive(std::chrono::milliseconds after,
                            shell::PageUnresponsiveHook hook) override;
  shell::Expected<std::shared_ptr<shell::Window>> build() override;

 private:
  struct BrowserPage {
    url::Url page;
    shell::BrowserPageHook hook;
  };

  std::shared_ptr<gio::Runtime> runtime_;
  QWebEngineProfile* profile_;
  BridgeSchemeHandler* bridge_;
  shell::WindowEntry entry_;
  std::vector<std::string> init_scripts_;
  shell::NavigationHook navigation_hook_;
  shell::NewWindowHook new_window_hook_;
  std::vector<BrowserPage> browser_pages_;
  shell::PageShownHook page_shown_hook_;
  shell::MediaHook media_hook_;
  shell::DownloadHook download_hook_;
  shell::LoadFailedHook load_failed_hook_;
  shell::PageLostHook page_lost_hook_;
  shell::CaptureHook capture_hook_;
  shell::ContextMenuHook context_menu_hook_;
  std::chrono::milliseconds unresponsive_after_{};
  shell::PageUnresponsiveHook page_unresponsive_hook_;
};

}  // namespace veq::qt
