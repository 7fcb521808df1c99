#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veq::url {

namespace detail {

class Parser;

// Where each component sits in the serialisation. Every offset is an index into the href.
struct Components {
  std::uint32_t scheme_end = 0;    // the ":" after the scheme
  std::uint32_t username_end = 0;  // username is [scheme_end + 3, username_end) with a host
  std::uint32_t password_end = 0;  // password is [username_end + 1, password_end) when present
  std::uint32_t host_start = 0;    // serialised host is [host_start, host_end)
  std::uint32_t host_end = 0;
  std::uint32_t authority_end = 0;  // after the port; the "/." guard or the path starts here
  std::uint32_t path_start = 0;
  std::uint32_t query_start = 0;     // the "?", or the end of the path when there is no query
  std::uint32_t fragment_start = 0;  // the "#", or the end of the query when there is none
  std::int32_t port = -1;            // -1 for none
  bool has_host = false, has_password = false, opaque_path = false;
  bool has_query = false, has_fragment = false;
};

}  // namespace detail

// A URL record parsed and serialised per the WHATWG URL Standard. Component views point into
// the serialisation, which is the record's only owned string.
class Url {
 public:
  // The basic URL parser on UTF-8 input, with an optional base; nothing on failure.
  static std::optional<Url> parse(std::string_view input, const Url* base = nullptr);

  const std::string& href() const;    // the serialisation
  std::string_view scheme() const;    // without ":"
  std::string_view username() const;  // percent-encoded as stored
  std::string_view password() const;  // empty when there is none
  bool has_password() const;
  bool has_host() const;                      // false for a null host
  std::string_view host() const;              // serialised host, "" for an empty or null host
  std::optional<std::uint16_t> port() const;  // nothing for no port (default ports are dropped)
  std::string_view path() const;              // serialised path
  bool has_opaque_path() const;
  std::optional<std::string_view> query() const;     // without "?", nothing when null
  std::optional<std::string_view> fragment() const;  // without "#", nothing when null
  std::string origin() const;  // ASCII serialisation; "null" for opaque origins

  // The Standard's setters of the same names.
  void set_hash(std::string_view value);
  void set_search(std::string_view value);

  bool operator==(const Url& other) const { return href() == other.href(); }

 private:
  friend class detail::Parser;
  Url(std::string href, const detail::Components& parts) : href_(std::move(href)), parts_(parts) {}

  std::string href_;
  detail::Components parts_;
};

// The path as a server that follows RFC 3986 reads it: escapes of unreserved characters (ASCII
// letters, digits, "-", ".", "_", "~") decoded, as the engine's network stack does before it
// sends a request; the other escapes in upper-case hex; "." and ".." segments resolved. Decoding
// can form another escape ("%%36%31" goes out as "%61") or a dot segment, so the reading is
// repeated until nothing changes. An opaque path comes back as it is.
std::string normalized_path(const Url& address);

// The paths that a lenient server may route the address's request to, for telling whether a
// request may reach a page under any spelling (fail closed). Every escape is decoded, as often
// as decoding forms a new one ("%2F" is "/"; IIS's "%u0061" is "a"); the path ends at a NUL,
// "?" or "#"; "\" separates segments; a segment ends at its ";" parameters and loses trailing
// white space and dots; "." and ".." are resolved; repeated and trailing slashes go. Servers
// differ in whether ";" parameters and dot segments are taken before or after decoding, so
// there are two readings: the escapes decoded first, and the path shaped first. Case is kept
// (compare with case_folded). An opaque path comes back as it is, alone.
std::vector<std::string> routed_paths(const Url& address);

// Text as a server that ignores case may compare it: upper-cased, then with Unicode's
// NFKC_Casefold ("/DESKTOP" and "/desktop", the Kelvin sign and "k", a full-width letter and
// its ASCII one read the same). Ill-formed UTF-8 is left out.
std::string case_folded(std::string_view text);

using NameValueList = std::vector<std::pair<std::string, std::string>>;

// application/x-www-form-urlencoded, per the same Standard.
NameValueList parse_form_urlencoded(std::string_view input);
std::string serialize_form_urlencoded(const NameValueList& pairs);

}  // namespace veq::url
