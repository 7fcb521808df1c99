/*
 * Decides whether a page may make a script-bridge call by matching the permission table's rows
 * against the command, the page's kind and address, and the caller's labels, with glob patterns.
 * Bare application commands from local pages pass without rows while the application declared none
 * for its commands. Also builds the page-facing rejection texts.
 */
#include "shell/bridge_policy.h"

#include <algorithm>
#include <vector>

#include "shell/local_pages.h"

namespace veq::shell {
namespace {

// "*" stands for any run of characters, "?" for any one; everything else matches itself.
bool glob_matches(std::string_view pattern, std::string_view text) {
  std::size_t p = 0, t = 0;
  // star holds the last '*' seen and resume the text position it currently covers, so a mismatch
  // retries with that star consuming one character more.
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool any_matches(const std::vector<std::string>& patterns, std::string_view text) {
  return std::ranges::any_of(
      patterns, [&](const std::string& pattern) { return glob_matches(pattern, text); });
}

bool is_application_command(std::string_view command) {
  // Any colon marks a prefixed shell operation.
  return command.find(':') == std::string_view::npos;
}

bool row_applies(const PermissionRow& row, bool local_page, const url::Url& page_url) {
  // Local-page rows apply only to local pages; other rows need a remote page whose whole href
  // matches one of the row's URL patterns.
  if (row.context == ExecutionContext::local_pages) return local_page;
  return !local_page && any_matches(row.remote_urls, page_url.href());
}

}  // namespace

BridgeDecision decide_bridge_call(const PermissionTable& table, std::string_view command,
                                  std::string_view window_label, std::string_view webview_label,
                                  const url::Url& page_url) {
  const bool local_page = is_local_asset_url(page_url);
  // The shortcut covers only bare names from local pages; shell operations and remote pages always
  // go through the rows.
  if (is_application_command(command) && local_page && !table.app_commands_declared) {
    return BridgeDecision::allowed;
  }
  const bool granted = std::ranges::any_of(table.allowed, [&](const PermissionRow& row) {
    // The operation must equal the command exactly, and either the window label or the web view
    // label may match; an empty table refuses.
    return row.operation == command && row_applies(row, local_page, page_url) &&
           (any_matches(row.windows, window_label) || any_matches(row.webviews, webview_label));
  });
  return granted ? BridgeDecision::allowed : BridgeDecision::refused;
}

std::string command_not_allowed_message(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string command_not_found_message(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

}  // namespace veq::shell
