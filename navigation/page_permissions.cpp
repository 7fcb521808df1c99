/*
 * Grants camera, microphone and downloads only to requests whose page is known and passes
 * is_allowed_meet_url, and always refuses display capture.
 */
#include "navigation/page_permissions.h"

#include "navigation/meet_addresses.h"

namespace veq::navigation {

namespace {

bool is_service_page(const shell::PageRequest& request) {
  return request.page && is_allowed_meet_url(*request.page);
}

}  // namespace

bool allow_media(const shell::MediaRequest& request) {
  return request.kind != shell::MediaKind::display && is_service_page(request);
}

bool allow_download(const shell::PageRequest& request) { return is_service_page(request); }

}  // namespace veq::navigation
