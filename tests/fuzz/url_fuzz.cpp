// libFuzzer target for the URL parser. Arbitrary bytes are parsed alone and against a fixed
// base; every record that comes out must serialise to an href that parses back to the very
// same record, its normalised path must hold nothing left to read, and the form-urlencoded
// parser and serialiser must round-trip.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "url/url.h"

namespace {

using veq::url::Url;

[[noreturn]] void mismatch(const char* what, std::string_view input, const std::string& first,
                           const std::string& second) {
  std::fprintf(stderr, "%s\n  input: \"%.*s\"\n  first:  \"%s\"\n  second: \"%s\"\n", what,
               static_cast<int>(input.size()), input.data(), first.c_str(), second.c_str());
  std::abort();
}

std::string components(const Url& url) {
  std::string out;
  const auto add = [&](std::string_view name, std::string_view value) {
    out.append(name).append("=").append(value).append("|");
  };
  add("scheme", url.scheme());
  add("username", url.username());
  add("password", url.has_password() ? url.password() : "<none>");
  add("host", url.has_host() ? url.host() : "<null>");
  add("port", url.port() ? std::to_string(*url.port()) : "<none>");
  add("path", url.path());
  add("opaque", url.has_opaque_path() ? "yes" : "no");
  add("query", url.query().value_or("<null>"));
  add("fragment", url.fragment().value_or("<null>"));
  add("origin", url.origin());
  return out;
}

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return c >= 'a' && c <= 'f' ? 16 : -1;  // lower case: 16, never a value of an upper-case one
}

// The normalised path holds no escape that reading it again would change: none of an
// unreserved character, none in lower case.
void check_normalized_path(std::string_view input, const Url& url) {
  if (url.has_opaque_path()) return;
  const std::string path = veq::url::normalized_path(url);
  for (std::size_t i = 0; i + 2 < path.size(); ++i) {
    if (path[i] != '%' || hex(path[i + 1]) < 0 || hex(path[i + 2]) < 0) continue;
    const int high = hex(path[i + 1]), low = hex(path[i + 2]);
    const char byte = static_cast<char>(high * 16 + low);
    const bool unreserved = (byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') ||
                            (byte >= 'A' && byte <= 'Z') || byte == '-' || byte == '.' ||
                            byte == '_' || byte == '~';
    if (high == 16 || low == 16 || unreserved) {
      mismatch("the normalised path keeps an escape it would read", input, url.href(), path);
    }
  }
}

// Each path a lenient server may route to is settled: it begins with "/" and holds no empty
// segment, no ";", "?", "#", NUL or "\\", no dot segment and no escape left to decode.
void check_routed_paths(std::string_view input, const Url& url) {
  if (url.has_opaque_path()) return;
  for (const std::string& path : veq::url::routed_paths(url)) {
    const bool settled = path.starts_with('/') && (path == "/" || !path.ends_with('/')) &&
                         path.find("//") == std::string::npos &&
                         path.find_first_of(std::string_view(";?#\\\0", 5)) == std::string::npos &&
                         path.find("/./") == std::string::npos &&
                         path.find("/../") == std::string::npos && !path.ends_with("/.") &&
                         !path.ends_with("/..");
    bool escape = false;
    for (std::size_t i = 0; i + 2 < path.size(); ++i) {
      escape = escape || (path[i] == '%' && hex(path[i + 1]) >= 0 && hex(path[i + 2]) >= 0);
    }
    if (!settled || escape) mismatch("a routed path is not settled", input, url.href(), path);
  }
}

void check_round_trip(std::string_view input, const Url& url) {
  check_normalized_path(input, url);
  check_routed_paths(input, url);
  // The record's views must lie inside its own serialisation.
  const std::string& href = url.href();
  for (std::string_view part :
       {url.scheme(), url.username(), url.password(), url.host(), url.path(),
        url.query().value_or(""), url.fragment().value_or("")}) {
    if (!part.empty() &&
        (part.data() < href.data() || part.data() + part.size() > href.data() + href.size())) {
      mismatch("component outside the href", input, href, std::string(part));
    }
  }
  const auto again = Url::parse(href);
  if (!again) mismatch("href does not parse again", input, href, "<failure>");
  if (again->href() != href) mismatch("href changes when parsed again", input, href, again->href());
  if (components(*again) != components(url)) {
    mismatch("components change when parsed again", input, components(url), components(*again));
  }

  // The setters must leave a record that reads back as itself too.
  Url edited = url;
  edited.set_search(input.substr(0, input.size() / 2));
  edited.set_hash(input.substr(input.size() / 2));
  const auto edited_again = Url::parse(edited.href());
  if (!edited_again || edited_again->href() != edited.href() ||
      components(*edited_again) != components(edited)) {
    mismatch("setters leave a record that does not read back", input, components(edited),
             edited_again ? components(*edited_again) : "<failure>");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  static const Url base = *Url::parse("https://user:pass@meet.veq.uz:8443/a/b/c?q=1#frag");
  static const Url file_base = *Url::parse("file:///C:/dir/file.txt");
  static const Url opaque_base = *Url::parse("mailto:someone@example.org");

  if (const auto url = Url::parse(input)) check_round_trip(input, *url);
  for (const Url* with : {&base, &file_base, &opaque_base}) {
    if (const auto url = Url::parse(input, with)) check_round_trip(input, *url);
  }

  const auto pairs = veq::url::parse_form_urlencoded(input);
  const std::string serialised = veq::url::serialize_form_urlencoded(pairs);
  if (veq::url::parse_form_urlencoded(serialised) != pairs) {
    mismatch("form pairs change when serialised and parsed", input, serialised, "");
  }
  return 0;
}
