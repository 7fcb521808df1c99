#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/setup.h"
#include "shell/window.h"

namespace veq::gtk {

class GtkRuntime;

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

  // Main thread only.
  void attach(GtkWindow* window, WebKitWebView* view);
  void detach();
  GtkWindow* gtk_window() const { return window_; }
  WebKitWebView* web_view() const { return view_; }
  // Application events the current document subscribed to; a new document starts with none.
  void subscribe(std::string event) { subscriptions_.insert(std::move(event)); }
  void forget_subscriptions() { subscriptions_.clear(); }
  void emit_to_page(const std::string& event, const std::string& payload_json);
  // The address of the document the main frame has committed: the page that is on show, which
  // stays until another document commits (a page being left is still the one on show).
  const std::optional<url::Url>& committed_page() const { return committed_page_; }
  void set_committed_page(std::optional<url::Url> page) { committed_page_ = std::move(page); }

 private:
  template <class F>
  shell::Status with_window(F&& action);

  std::string label_;
  GtkWindow* window_ = nullptr;  // null once the window is destroyed
  WebKitWebView* view_ = nullptr;
  std::set<std::string> subscriptions_;
  std::optional<url::Url> committed_page_;
};

class WebWindowBuilder : public shell::WindowBuilder {
 public:
  WebWindowBuilder(std::shared_ptr<GtkRuntime> runtime, WebKitWebContext* context,
                   shell::WindowEntry entry);

  void add_init_script(std::string source) override;
  void on_navigation(shell::NavigationHook hook) override;
  void on_new_window(shell::NewWindowHook hook) override;
  void on_media_request(shell::MediaHook hook) override;
  void on_download(shell::DownloadHook hook) override;
  shell::Expected<std::shared_ptr<shell::Window>> build() override;

 private:
  std::shared_ptr<GtkRuntime> runtime_;
  WebKitWebContext* context_;
  shell::WindowEntry entry_;
  std::vector<std::string> init_scripts_;
  shell::NavigationHook navigation_hook_;
  shell::NewWindowHook new_window_hook_;
  shell::MediaHook media_hook_;
  shell::DownloadHook download_hook_;
};

}  // namespace veq::gtk
