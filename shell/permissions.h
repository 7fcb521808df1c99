#pragma once

#include <string>
#include <vector>

namespace veq::shell {

// Where a granted operation may be called from.
enum class ExecutionContext { local_pages, remote_pages };

// A named set of grants, as the configuration declares it.
struct Capability {
  std::string identifier;
  std::string description;
  std::vector<std::string> windows;   // glob patterns over window labels
  std::vector<std::string> webviews;  // glob patterns over web view labels
  bool local = true;
  std::vector<std::string> remote_urls;  // URL patterns of remote pages; none here
  std::vector<std::string> platforms;    // empty: all
  std::vector<std::string> permissions;  // operation names
};

// One resolved grant: an operation, the context and the labels it applies to.
struct PermissionRow {
  std::string operation;
  ExecutionContext context = ExecutionContext::local_pages;
  std::vector<std::string> remote_urls;
  std::vector<std::string> windows;
  std::vector<std::string> webviews;
};

struct PermissionTable {
  std::vector<PermissionRow> allowed;
  // Whether the application declared permission entries for its own commands.
  bool app_commands_declared = false;
};

}  // namespace veq::shell
