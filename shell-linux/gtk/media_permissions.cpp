/*
 * Sorts a page's permission request into the program's media kinds and grants it only when it is
 * one of them and the hook agrees. Any other request, or a missing hook, is denied.
 */
#include "shell-linux/gtk/media_permissions.h"

namespace veq::gtk {

namespace {

std::optional<shell::MediaKind> media_kind(WebKitPermissionRequest* request) {
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    // Screen sharing is told apart from camera and microphone, so the hook can decide them
    // separately.
    if (webkit_user_media_permission_is_for_display_device(media)) return shell::MediaKind::display;
    return shell::MediaKind::camera_or_microphone;
  }
  if (WEBKIT_IS_DEVICE_INFO_PERMISSION_REQUEST(request)) return shell::MediaKind::device_list;
  return std::nullopt;
}

}  // namespace

void answer_permission_request(WebKitPermissionRequest* request, const shell::MediaHook& hook,
                               const std::optional<url::Url>& page) {
  // Notifications, location, clipboard, pointer lock and the rest are never granted.
  const auto kind = media_kind(request);
  if (kind && hook && hook(shell::MediaRequest{{page}, *kind})) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
}

}  // namespace veq::gtk
