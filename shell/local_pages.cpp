#include "shell/local_pages.h"

namespace veq::shell {

bool is_local_asset_url(const url::Url& address) {
  // Only the asset scheme: the shell serves nothing over http(s), so an http(s) localhost page
  // belongs to some other local server and is no page of ours.
  return address.scheme() == ASSET_SCHEME && address.has_host() && address.host() == ASSET_HOST;
}

}  // namespace veq::shell
