#pragma once

#include <QtWebEngineCore/QWebEnginePage>

#include <functional>

namespace veq::qt {

// Whether a navigation of the page (the main frame's, or a frame's inside it) may go on.
using NavigationDecider = std::function<bool(const QUrl& target, bool main_frame)>;

// The window's page: every navigation, each frame's included, is put to the decider first.
class WebPage : public QWebEnginePage {
 public:
  WebPage(QWebEngineProfile* profile, QObject* parent, NavigationDecider decide)
      : QWebEnginePage(profile, parent), decide_(std::move(decide)) {}

  // Whether a download that this page started is offered to the user; without a rule none is.
  void set_download_rule(std::function<bool()> allow) { allow_download_ = std::move(allow); }
  bool allows_download() const { return allow_download_ && allow_download_(); }

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;

 private:
  NavigationDecider decide_;
  std::function<bool()> allow_download_;
};

}  // namespace veq::qt
