#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_set.h"

namespace veq::shell {

// The answer to one request on the asset origin.
struct AssetResponse {
  std::string_view body;  // owned by the asset set
  std::string mime_type;
  // An HTML page: the answers that carry the page's own headers.
  bool is_page = false;
  // The "Content-Security-Policy" header; only pages carry one, and only under a policy.
  std::optional<std::string> content_security_policy;
};

// Answers a request address such as "veqapp://localhost/main.js?x#y" from the set. A path that
// names nothing in the set is answered with "/index.html"; nothing only when that is missing too.
// Lookups are exact key matches, so no spelling of a path reaches outside the set.
std::optional<AssetResponse> answer_asset_request(std::string_view address, const AssetSet& assets,
                                                  const std::optional<std::string>& policy);

// The policy with the hash sources added: script hashes to script-src and style hashes to
// style-src, each after 'self' (which is added once where missing). Directives keep their order.
std::string content_security_policy(std::string_view policy, const std::vector<HashSource>& hashes);

}  // namespace veq::shell
