#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veq::url {

// A URL record parsed and serialised per the WHATWG URL Standard. Component views point into
// the serialisation, which is the record's only owned string.
class Url {
 public:
  // The basic URL parser on UTF-8 input, with an optional base; nothing on failure.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

  const std::string& href() const;       // the serialisation
  std::string_view scheme() const;       // without ":"
  std::string_view username() const;     // percent-encoded as stored
  std::string_view password() const;     // empty when there is none
  bool has_password() const;
  bool has_host() const;                 // false for a null host
  std::string_view host() const;         // serialised host, "" for an empty or null host
  std::optional<std::uint16_t> port() const;  // nothing for no port (default ports are dropped)
  std::string_view path() const;         // serialised path
  bool has_opaque_path() const;
  std::optional<std::string_view> query() const;     // without "?", nothing when null
  std::optional<std::string_view> fragment() const;  // without "#", nothing when null
  std::string origin() const;            // ASCII serialisation; "null" for opaque origins

  // The Standard's setters of the same names.
  void set_hash(std::string_view value);
  void set_search(std::string_view value);

  bool operator==(const Url& other) const { return href() == other.href(); }

 private:
  Url() = default;
  std::string href_;
  // Offsets of the components in href_, as the Standard's URL record keeps them.
  std::uint32_t scheme_end_ = 0, username_end_ = 0, host_start_ = 0, host_end_ = 0;
  std::uint32_t port_end_ = 0, path_start_ = 0, query_start_ = 0, fragment_start_ = 0;
  std::optional<std::uint16_t> port_;
  bool has_host_ = false, opaque_path_ = false, has_password_ = false;
  bool has_query_ = false, has_fragment_ = false;
};

using NameValueList = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded, per the same Standard.
NameValueList parse_form_urlencoded(std::string_view input);
std::string serialize_form_urlencoded(const NameValueList& pairs);

}  // namespace veq::url
