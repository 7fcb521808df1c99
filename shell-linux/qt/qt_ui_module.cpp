// The windowing half of the backend: Qt 6 Widgets and Qt WebEngine.
#include "shell-linux/qt/qt_ui_module.h"

#include <gio/gio.h>
#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>
#include <QtWebEngineCore/QWebEngineProfile>
#include <QtWidgets/QApplication>

#include <cstdlib>
#include <string>
#include <vector>

#include "shell-linux/gio/no_gpu_switch.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/qt/application_accessible.h"
#include "shell-linux/qt/asset_scheme.h"
#include "shell-linux/qt/bridge_scheme.h"
#include "shell-linux/qt/bridge_script.h"
#include "shell-linux/qt/downloads.h"
#include "shell-linux/qt/engine_switches.h"
#include "shell-linux/qt/loop_wait_signals.h"
#include "shell-linux/qt/notice_bar.h"
#include "shell-linux/qt/page_focus.h"
#include "shell-linux/qt/site_data.h"
#include "shell-linux/qt/web_window.h"
#include "shell-linux/qt/window_system.h"
#include "shell/local_pages.h"

namespace veq::qt {

namespace {

bool has_variable(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// On Linux the engine gives screen readers nothing of a page's content unless this variable is
// set; with it, the engine builds a page's accessible tree only while Qt's accessibility is
// active, which Qt turns on when the desktop says that assistive technology is in use. A value
// the person set stays.
void allow_page_accessibility() {
  constexpr const char* VARIABLE = "QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY";
  if (!has_variable(VARIABLE)) g_setenv(VARIABLE, "1", TRUE);
}

class QtUiModule : public gio::UiModule {
 public:
  ~QtUiModule() override { end(); }

  shell::Status open_display() override {
    // Qt ends the process when it finds no window system; the program says so itself first.
    if (auto found = find_window_system(); !found) return found;
    GApplication* application = g_application_get_default();
    if (!application) return shell::Error{"no application was registered for this process"};
    const std::string identifier = g_application_get_application_id(application);
    // The engine reads its schemes once, as the application object is made.
    register_asset_scheme_name();
    register_bridge_scheme_name();
    allow_page_accessibility();
    // Without a GPU the view is drawn in software, as the engine's pages are (engine_switches),
    // and on X11 no GL driver is loaded at all: software GL alone cost a start about a quarter.
    if (draws_in_software()) {
      QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    } else {
      QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    }
    // The program's name is its identifier: X11 window managers and Wayland compositors know the
    // window by it, and so find its desktop entry, its name and its icon.
    arguments_ = {identifier};
    for (const auto& engine_switch : engine_switches()) arguments_.push_back(engine_switch);
    for (auto& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
    argc_ = static_cast<int>(arguments_.size());
    QCoreApplication::setApplicationName(QString::fromStdString(identifier));
    {
      // Qt's X11 integration reads it as the application object is made. (Wayland's GL stays:
      // without its client buffer integration Qt draws no title bar, so no close button, where
      // the compositor leaves the frame to the program, as weston does.)
      const gio::NoGpuSwitch xcb_gl_off("QT_XCB_GL_INTEGRATION", "none");
      application_ = new QApplication(argc_, argv_.data());
    }
    QGuiApplication::setDesktopFileName(QString::fromStdString(identifier));
    make_notice_bars_accessible();
    list_popups_as_application_children();
    keep_view_focus_unreported();
    // The GIO half runs the loop: Qt's events must come through GLib's main context.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) {
      return shell::Error{"Qt does not run on GLib's main loop (built without GLib?)"};
    }
    start_loop_wait_signals();
    // Windows, their pages and the profile end before the application object does, while the
    // loop can still serve the engine's last work.
    g_signal_connect_swapped(application, "shutdown", G_CALLBACK(end_on_shutdown), this);
    return {};
  }

  std::unique_ptr<shell::WindowBuilder> window_builder(std::shared_ptr<gio::Runtime> runtime,
                                                       const shell::WindowEntry& entry) override {
    make_profile(runtime->config());
    if (!bridge_) {
      profile_->installUrlSchemeHandler(QByteArray::fromStdString(std::string(shell::ASSET_SCHEME)),
                                        new AssetSchemeHandler(runtime->config(), profile_));
      bridge_ = new BridgeSchemeHandler(runtime, profile_);
      profile_->installUrlSchemeHandler(BRIDGE_SCHEME, bridge_);
      handle_downloads(*profile_);
    }
    return std::make_unique<WebWindowBuilder>(std::move(runtime), profile_, bridge_, entry);
  }

  shell::SiteDataStorage site_data(const shell::AppConfig& config) override {
    make_profile(config);
    return storage_;
  }

 private:
  // One profile for every window: they share site data and the program's schemes.
  void make_profile(const shell::AppConfig& config) {
    if (profile_) return;
    auto site_data = create_site_data_profile(config.identifier, nullptr);
    profile_ = site_data.profile;
    storage_ = std::move(site_data.storage);
    scratch_folder_ = std::move(site_data.scratch_folder);
  }

  static void end_on_shutdown(QtUiModule* self, GApplication*) { self->end(); }

  // Qt's posted events only: GLib's sources, the program's own work among them, stay unrun.
  static void run_deferred_work() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
  }

  // The same end whatever asked for it (Ctrl+Q, the tray, a signal of the desktop's end). The
  // loop has stopped by now, so the engine's deferred work is run here: pages whose deletion was
  // deferred end before their profile, and the profile's own teardown (its cookie store among
  // it) runs before the application object ends the engine.
  void end() {
    if (!application_) return;
    for (QWidget* window : QApplication::topLevelWidgets()) delete window;
    run_deferred_work();
    delete profile_;
    profile_ = nullptr;
    run_deferred_work();
    remove_scratch_folder(scratch_folder_);
    bridge_ = nullptr;
    stop_loop_wait_signals();
    delete application_;
    application_ = nullptr;
  }

  std::vector<std::string> arguments_;
  std::vector<char*> argv_;
  int argc_ = 0;
  QApplication* application_ = nullptr;
  QWebEngineProfile* profile_ = nullptr;
  BridgeSchemeHandler* bridge_ = nullptr;
  shell::SiteDataStorage storage_;
  std::string scratch_folder_;
};

}  // namespace

std::unique_ptr<gio::UiModule> make_ui_module() { return std::make_unique<QtUiModule>(); }

}  // namespace veq::qt
