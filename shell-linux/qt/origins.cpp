/*
 * Matches an engine-named origin against a page by scheme, host and port.
 */
#include "shell-linux/qt/origins.h"

namespace veq::qt {

bool is_origin_of(const QUrl& origin, const std::optional<url::Url>& page) {
  if (!page || !origin.isValid()) return false;
  // An origin that fails to parse matches nothing.
  const auto asking = url::Url::parse(origin.toString(QUrl::FullyEncoded).toStdString());
  // Both hosts must be non-empty, so two hostless addresses never match.
  return asking && !asking->host().empty() && !page->host().empty() &&
         asking->scheme() == page->scheme() && asking->host() == page->host() &&
         asking->port() == page->port();
}

}  // namespace veq::qt
