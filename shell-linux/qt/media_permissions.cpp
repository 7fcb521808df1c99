/*
 * Answers a page's feature request with the hook's verdict when the request is for media, and
 * refuses every other request.
 */
#include "shell-linux/qt/media_permissions.h"

#include "shell-linux/qt/origins.h"

namespace veq::qt {
namespace {

std::optional<shell::MediaKind> media_kind(QWebEnginePage::Feature feature) {
  switch (feature) {
    case QWebEnginePage::MediaAudioCapture:
    case QWebEnginePage::MediaVideoCapture:
    case QWebEnginePage::MediaAudioVideoCapture:
      return shell::MediaKind::camera_or_microphone;
    case QWebEnginePage::DesktopVideoCapture:
    case QWebEnginePage::DesktopAudioVideoCapture:
      return shell::MediaKind::display;
    default:
      // Any feature without a media kind is refused below, and the hook is not asked.
      return std::nullopt;  // notifications, location, pointer lock
  }
}

}  // namespace

void answer_feature_request(QWebEnginePage& web_page, const QUrl& origin,
                            QWebEnginePage::Feature feature, const shell::MediaHook& hook,
                            const std::optional<url::Url>& page) {
  const auto kind = media_kind(feature);
  // The conditions short-circuit, so the hook is asked only for a media kind, only when a hook
  // exists, and only when the origin is the committed page's.
  const bool granted =
      kind && hook && is_origin_of(origin, page) && hook(shell::MediaRequest{{page}, *kind});
  // A refusal is set explicitly too, so no request is left unanswered.
  web_page.setFeaturePermission(
      origin, feature,
      granted ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
}

}  // namespace veq::qt
