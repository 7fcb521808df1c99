// The URL record's accessors and its setters.
#include "url/url.h"

#include "url/parser.h"
#include "url/percent_encoding.h"
#include "url/scheme.h"

namespace veq::url {

// Construction goes only through the parser, which builds href_ and every offset in parts_ that
// the accessors below slice.
std::optional<Url> Url::parse(std::string_view input, const Url* base) {
  return detail::Parser::parse(input, base);
}

const std::string& Url::href() const { return href_; }

std::string_view Url::scheme() const {
  return std::string_view(href_).substr(0, parts_.scheme_end);
}

std::string_view Url::username() const {
  if (!parts_.has_host) return {};
  const std::size_t start = parts_.scheme_end + 3;
  return std::string_view(href_).substr(start, parts_.username_end - start);
}

std::string_view Url::password() const {
  if (!parts_.has_password) return {};
  const std::size_t start = parts_.username_end + 1;
  return std::string_view(href_).substr(start, parts_.password_end - start);
}

bool Url::has_password() const { return parts_.has_password; }

bool Url::has_host() const { return parts_.has_host; }

std::string_view Url::host() const {
  return std::string_view(href_).substr(parts_.host_start, parts_.host_end - parts_.host_start);
}

std::optional<std::uint16_t> Url::port() const {
  if (parts_.port < 0) return std::nullopt;
  return static_cast<std::uint16_t>(parts_.port);
}

std::string_view Url::path() const {
  // When there is no query, query_start is the end of the path, so the view still stops there.
  return std::string_view(href_).substr(parts_.path_start, parts_.query_start - parts_.path_start);
}

bool Url::has_opaque_path() const { return parts_.opaque_path; }

std::optional<std::string_view> Url::query() const {
  if (!parts_.has_query) return std::nullopt;
  const std::size_t start = parts_.query_start + 1;
  return std::string_view(href_).substr(start, parts_.fragment_start - start);
}

std::optional<std::string_view> Url::fragment() const {
  if (!parts_.has_fragment) return std::nullopt;
  return std::string_view(href_).substr(parts_.fragment_start + 1);
}

void Url::set_hash(std::string_view value) {
  // The fragment is last in href_, so truncating at fragment_start drops the old one without
  // moving any other offset; an empty value leaves the fragment null, while "#" alone gives an
  // empty, non-null fragment.
  href_.resize(parts_.fragment_start);
  parts_.has_fragment = false;
  if (value.empty()) return;
  if (value.front() == '#') value.remove_prefix(1);
  std::string storage;
  href_.push_back('#');
  parts_.has_fragment = true;
  detail::append_percent_encoded(href_, detail::remove_tab_and_newline(value, storage),
                                 detail::FRAGMENT_SET);
}

void Url::set_search(std::string_view value) {
  const std::string fragment_part = href_.substr(parts_.fragment_start);
  href_.resize(parts_.query_start);
  parts_.has_query = false;
  if (!value.empty()) {
    if (value.front() == '?') value.remove_prefix(1);
    std::string storage;
    // scheme() is still intact here because the scheme lies before query_start, and its kind is
    // read before href_ grows.
    const bool special = detail::is_special(detail::scheme_kind(scheme()));
    href_.push_back('?');
    parts_.has_query = true;
    detail::append_percent_encoded(href_, detail::remove_tab_and_newline(value, storage),
                                   special ? detail::SPECIAL_QUERY_SET : detail::QUERY_SET);
  }
  parts_.fragment_start = static_cast<std::uint32_t>(href_.size());
  href_.append(fragment_part);
}

}  // namespace veq::url
