#include "shell-linux/qt/media_permissions.h"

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
      return std::nullopt;  // notifications, location, pointer lock
  }
}

// The engine names the origin that asks; only the committed document's own may be granted.
bool is_committed_origin(const QUrl& origin, const std::optional<url::Url>& page) {
  if (!page) return false;
  const auto asking = url::Url::parse(origin.toString(QUrl::FullyEncoded).toStdString());
  const std::string committed = page->origin();
  return asking && committed != "null" && asking->origin() == committed;
}

}  // namespace

void answer_feature_request(QWebEnginePage& web_page, const QUrl& origin,
                            QWebEnginePage::Feature feature, const shell::MediaHook& hook,
                            const std::optional<url::Url>& page) {
  const auto kind = media_kind(feature);
  const bool granted =
      kind && hook && is_committed_origin(origin, page) && hook(shell::MediaRequest{{page}, *kind});
  web_page.setFeaturePermission(
      origin, feature,
      granted ? QWebEnginePage::PermissionGrantedByUser : QWebEnginePage::PermissionDeniedByUser);
}

}  // namespace veq::qt
