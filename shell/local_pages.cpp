#include "shell/local_pages.h"

#include <string>

namespace veq::shell {

url::Url asset_root_url() {
  std::string root(ASSET_SCHEME);
  root.append("://").append(ASSET_HOST).append("/");
  // Both parts are constants of the program; they always parse.
  return *url::Url::parse(root);
}

bool is_local_asset_url(const url::Url& address) {
  // Only the asset scheme: the shell serves nothing over http(s), so an http(s) localhost page
  // belongs to some other local server and is no page of ours.
  return address.scheme() == ASSET_SCHEME && address.has_host() && address.host() == ASSET_HOST;
}

}  // namespace veq::shell
