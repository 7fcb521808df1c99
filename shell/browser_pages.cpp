#include "shell/browser_pages.h"

#include <string_view>

namespace veq::shell {
namespace {

// Scheme, user information, host and port as serialised: all that comes before the path.
std::string_view before_path(const url::Url& address) {
  const std::string_view href = address.href();
  return href.substr(0, static_cast<std::size_t>(address.path().data() - href.data()));
}

}  // namespace

bool is_browser_page(const url::Url& page, const url::Url& target) {
  return before_path(target) == before_path(page) &&
         url::normalized_path(target) == url::normalized_path(page);
}

}  // namespace veq::shell
