#pragma once

#include <string>
#include <string_view>

#include "shell/permissions.h"
#include "url/url.h"

namespace veq::shell {

enum class BridgeDecision { allowed, refused };

// Whether a page may make this script-bridge call, decided before any handler runs. Shell
// operations carry their service's name as a prefix ("deep-link:get_current"); application
// commands are bare names ("open_meet"). An application command from a local page passes when
// the application declared no permissions for its commands; everything else needs a row of the
// table for its operation, the page's kind and the calling window or web view.
BridgeDecision decide_bridge_call(const PermissionTable& table, std::string_view command,
                                  std::string_view window_label, std::string_view webview_label,
                                  const url::Url& page_url);

// The page's rejection for a refused call.
std::string command_not_allowed_message(std::string_view command);
// The page's rejection for an allowed call that no handler knows.
std::string command_not_found_message(std::string_view command);

}  // namespace veq::shell
