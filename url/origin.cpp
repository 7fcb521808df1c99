// The origin of a URL, as its ASCII serialisation.
#include "url/scheme.h"
#include "url/url.h"

namespace veq::url {

std::string Url::origin() const {
  const std::string_view own_scheme = scheme();
  if (own_scheme == "blob") {
    // A blob URL's origin is that of the URL its path names, for the web's own schemes.
    const auto inner = Url::parse(path());
    if (inner && (inner->scheme() == "http" || inner->scheme() == "https")) return inner->origin();
    return "null";
  }
  const detail::SchemeKind kind = detail::scheme_kind(own_scheme);
  if (!detail::is_special(kind) || kind == detail::SchemeKind::file) return "null";
  std::string result(own_scheme);
  result.append("://");
  result.append(host());
  if (const auto own_port = port()) {
    result.push_back(':');
    result.append(std::to_string(*own_port));
  }
  return result;
}

}  // namespace veq::url
