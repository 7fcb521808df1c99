/*
 * Decides whether an address may reach one of the window's browser pages. Everything before the
 * path must match byte for byte, and any path url::routed_paths reads in the target must equal,
 * case folded, the page's first routed path.
 */
#include "shell/browser_pages.h"

#include <algorithm>
#include <string>

namespace veq::shell {
namespace {

// Scheme, user information, host and port as serialised: all that comes before the path.
std::string_view before_path(const url::Url& address) {
  const std::string_view href = address.href();
  // The path view lies within href, so its offset there is the prefix's length.
  return href.substr(0, static_cast<std::size_t>(address.path().data() - href.data()));
}

}  // namespace

bool is_browser_page(const url::Url& page, const url::Url& target) {
  if (before_path(target) != before_path(page)) return false;
  const std::string wanted = url::case_folded(url::routed_paths(page).front());
  return std::ranges::any_of(url::routed_paths(target), [&](const std::string& path) {
    return url::case_folded(path) == wanted;
  });
}

bool is_browser_page_address(const std::vector<url::Url>& pages, std::string_view address) {
  const auto target = url::Url::parse(address);
  // An unreadable address counts as a browser page whenever there is one; with no pages it is
  // never one.
  if (!target) return !pages.empty();
  return std::ranges::any_of(pages,
                             [&](const url::Url& page) { return is_browser_page(page, *target); });
}

}  // namespace veq::shell
