/*
 * Turns capability records into the flat permission table the shell checks. local_home_capability
 * builds the program's one record. resolve_permissions drops records whose platform list excludes
 * this system, then emits a row for each granted operation: one row for local pages when the
 * record is local, and one for remote pages when it names address patterns. Rows keep the order of
 * the records and of their operations.
 */
#include "config/capabilities.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "main-window/main_window.h"

namespace veq::config {
namespace {

#if defined(__APPLE__)
// Compared exactly against the names in a capability's platform list, so the spelling and case
// must match.
constexpr std::string_view THIS_SYSTEM = "macOS";
#elif defined(_WIN32)
constexpr std::string_view THIS_SYSTEM = "windows";
#else
constexpr std::string_view THIS_SYSTEM = "linux";
#endif

// An empty platform list means the capability applies on every system.
bool applies_here(const shell::Capability& capability) {
  return capability.platforms.empty() ||
         std::ranges::find(capability.platforms, THIS_SYSTEM) != capability.platforms.end();
}

}  // namespace

shell::Capability local_home_capability() {
  return shell::Capability{
      .identifier = "local-home",
      .description = "",
      .windows = {std::string(main_window::LABEL)},
      .webviews = {},
      .local = true,
      .remote_urls = {},
      .platforms = {},
      .permissions = {"deep-link:get_current", "event:listen"},
  };
}

// For example, local_home_capability is local, has no address patterns and grants 2 operations, so
// it yields 2 local rows and no remote rows. A record that is neither local nor names patterns
// yields nothing.
shell::PermissionTable resolve_permissions(const std::vector<shell::Capability>& capabilities) {
  shell::PermissionTable table;
  for (const auto& capability : capabilities) {
    if (!applies_here(capability)) continue;
    for (const auto& operation : capability.permissions) {
      if (capability.local) {
        table.allowed.push_back({.operation = operation,
                                 .context = shell::ExecutionContext::local_pages,
                                 .remote_urls = {},
                                 .windows = capability.windows,
                                 .webviews = capability.webviews});
      }
      // A capability reaches remote pages only through the address patterns it names.
      if (!capability.remote_urls.empty()) {
        table.allowed.push_back({.operation = operation,
                                 .context = shell::ExecutionContext::remote_pages,
                                 .remote_urls = capability.remote_urls,
                                 .windows = capability.windows,
                                 .webviews = capability.webviews});
      }
    }
  }
  return table;
}

}  // namespace veq::config
