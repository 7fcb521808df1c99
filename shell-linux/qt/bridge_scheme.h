#pragma once

#include <QtWebEngineCore/QWebEngineUrlSchemeHandler>

#include <QtCore/QByteArray>
#include <QtCore/QUrl>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veq::gio {
class Runtime;
}  // namespace veq::gio

namespace veq::qt {

class WebWindow;

// Makes the bridge's scheme known to the engine, before the application object exists.
void register_bridge_scheme_name();

// Answers the calls of the pages' bridge object (bridge_script.h). The caller is the document
// the engine names as the request's initiator: the call is decided against the page that the
// window's main frame has committed, and only when that page is of the caller's origin. So a
// frame of another origin, a document being left for another origin, or a page that is not the
// window's is never taken for the window's page. Other requests (a navigation, an image) are
// refused: only a page's own request can make a call. Reports of the pages' capture script
// (capture_script.h) come the same way, decided on the same origin. A call too long for one
// address comes in pieces, held until the last arrives and then decided as one call.
class BridgeSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  BridgeSchemeHandler(std::shared_ptr<gio::Runtime> runtime, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), runtime_(std::move(runtime)) {}
  // Main thread only.
  void add_window(std::weak_ptr<WebWindow> window) { windows_.push_back(std::move(window)); }
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void take_capture_word(QWebEngineUrlRequestJob* job);
  // The window whose committed page is of that origin, if any.
  std::shared_ptr<WebWindow> page_of(const QUrl& origin) const;
  void take_call(QWebEngineUrlRequestJob* job, const QByteArray& query,
                 const std::optional<std::string>& document);

  // The pieces of a long call so far, by the calling document's token and the call's number.
  struct HeldCall {
    QUrl origin;
    QByteArray query;
  };
  std::map<std::string, HeldCall> pieces_;

  std::shared_ptr<gio::Runtime> runtime_;
  std::vector<std::weak_ptr<WebWindow>> windows_;
};

}  // namespace veq::qt
