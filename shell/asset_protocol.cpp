/*
 * Answers requests on the asset origin from the compiled-in set. An address is reduced to a
 * decoded, well-formed path, looked up under a fixed list of keys ending in "/index.html", and
 * typed by extension or signature. HTML answers get the configured policy with that key's hash
 * sources merged into script-src and style-src.
 */
#include "shell/asset_protocol.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace veq::shell {
namespace {

constexpr std::string_view INDEX_KEY = "/index.html";

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%" and two hex digits become that byte; any other "%" stays as it is.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must exist and be hex: "a%2Fb" gives "a/b", while "%zz" or a "%4" at the end are
    // copied as they are.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The bytes as UTF-8, each maximal invalid subsequence replaced by U+FFFD (as the Encoding
// Standard's decoder does), so the key compared is always well-formed text.
std::string utf8_or_replacement(std::string_view bytes) {
  constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
  std::string out;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<std::uint8_t>(bytes[i]);
    std::size_t needed = 0;
    std::uint8_t lower = 0x80, upper = 0xBF;
    // ASCII is copied through; each other lead byte fixes how many continuation bytes follow and
    // the range allowed for the first of them.
    if (lead <= 0x7F) {
      out += bytes[i++];
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      // E0 needs A0 to BF next, so overlong three-byte forms such as E0 80 80 are refused.
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;  // nothing above U+10FFFF
    } else {
      out += REPLACEMENT;
      ++i;
      continue;
    }
    std::size_t seen = 0;
    while (seen < needed && i + 1 + seen < bytes.size()) {
      const auto next = static_cast<std::uint8_t>(bytes[i + 1 + seen]);
      // The breaking byte is not consumed: for E2 82 41, seen is 1, one replacement is written, i
      // advances by 2 and the next pass copies "A".
      if (next < lower || next > upper) break;
      // Only the first continuation byte has a narrowed range; the rest take 80 to BF.
      lower = 0x80;
      upper = 0xBF;
      ++seen;
    }
    if (seen == needed) {
      out += bytes.substr(i, needed + 1);
    } else {
      out += REPLACEMENT;  // the byte that broke the sequence starts afresh
    }
    // A sequence cut short by the end of input also lands here, giving one replacement for the
    // lead and the continuations seen.
    i += seen + 1;
  }
  return out;
}

// The request's path: without query and fragment, scheme and host, in decoded form.
std::string request_path(std::string_view address) {
  address = address.substr(0, address.find_first_of("?#"));
  if (const auto authority = address.find("://"); authority != std::string_view::npos) {
    const auto path_start = address.find('/', authority + 3);
    address =
        path_start == std::string_view::npos ? std::string_view{} : address.substr(path_start);
  }
  // One trailing slash goes before decoding, so "docs/" is looked up as "docs" and can reach
  // "/docs.html" or "/docs/index.html". The root, with or without a slash, becomes "index.html".
  if (address.ends_with('/')) address.remove_suffix(1);
  std::string path = utf8_or_replacement(percent_decode(address));
  if (path.empty()) return "index.html";
  if (path.starts_with('/')) path.erase(0, 1);
  return path;
}

struct Found {
  std::string key;
  std::string_view body;
};

std::optional<Found> look_up(const std::string& path, const AssetSet& assets) {
  // For "about" the keys tried are "/about", "/about.html", "/about/index.html" and then
  // "/index.html", which answers every path the set lacks.
  const std::array<std::string, 4> candidates = {
      "/" + path, "/" + path + ".html", "/" + path + "/index.html", std::string(INDEX_KEY)};
  for (const auto& key : candidates) {
    // The key that matched is kept, so the type and hashes come from the served file and not the
    // requested path.
    if (const auto body = assets.get(key)) return Found{key, *body};
  }
  return std::nullopt;
}

std::string_view extension(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // A dot before the last slash belongs to a directory: "/v1.2/file" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return key.substr(dot + 1);
}

// Text files by their extension; images by their signature, whatever they are called.
std::string mime_type(std::string_view key, std::string_view body) {
  const auto ext = extension(key);
  if (ext == "html") return "text/html";
  if (ext == "css") return "text/css";
  if (ext == "js") return "text/javascript";
  if (body.starts_with("\x89PNG\r\n\x1A\n")) return "image/png";
  // The size check guarantees bytes 8 to 11 exist before they are compared.
  if (body.size() >= 12 && body.starts_with("RIFF") && body.substr(8, 4) == "WEBP")
    return "image/webp";
  return "application/octet-stream";
}

// Tokens are split on ASCII whitespace and compared without case, so "'SELF'" counts as present;
// the directive's name is the first token.
bool has_source(std::string_view directive, std::string_view source) {
  while (!directive.empty()) {
    const auto end = std::ranges::find_if(directive, is_ascii_space) - directive.begin();
    if (equals_ignoring_case(directive.substr(0, static_cast<std::size_t>(end)), source))
      return true;
    directive.remove_prefix(static_cast<std::size_t>(end));
    directive = trim(directive);
  }
  return false;
}

std::string_view directive_name(std::string_view directive) {
  return directive.substr(0,
                          static_cast<std::size_t>(std::ranges::find_if(directive, is_ascii_space) -
                                                   directive.begin()));
}

void add_sources(std::vector<std::string>& directives, std::string_view name,
                 const std::vector<std::string_view>& sources) {
  // With no hashes of this kind the policy stays as written and no directive is created.
  if (sources.empty()) return;
  auto directive = std::ranges::find_if(directives, [&](const std::string& d) {
    return equals_ignoring_case(directive_name(d), name);
  });
  // A missing directive is appended last: "default-src 'none'" plus one script hash becomes
  // "default-src 'none'; script-src 'self' 'sha256-...'".
  if (directive == directives.end())
    directive = directives.insert(directives.end(), std::string(name));
  if (!has_source(*directive, "'self'")) *directive += " 'self'";
  for (const auto source : sources) (*directive += ' ') += source;
}

}  // namespace

std::string content_security_policy(std::string_view policy,
                                    const std::vector<HashSource>& hashes) {
  std::vector<std::string> directives;
  while (!policy.empty()) {
    // The last directive has no ';', so find gives npos and the minimum clamps it to the end.
    const auto end = std::min(policy.find(';'), policy.size());
    // Empty pieces are dropped: "a;;b;" yields "a" and "b".
    if (const auto directive = trim(policy.substr(0, end)); !directive.empty())
      directives.emplace_back(directive);
    // The minimum keeps the prefix removal from passing the end after the last directive.
    policy.remove_prefix(std::min(end + 1, policy.size()));
  }

  std::vector<std::string_view> script_sources, style_sources;
  for (const auto& hash : hashes)
    (hash.kind == HashSource::Kind::script ? script_sources : style_sources).push_back(hash.source);
  add_sources(directives, "script-src", script_sources);
  add_sources(directives, "style-src", style_sources);

  std::string out;
  for (const auto& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive;
  }
  return out;
}

std::optional<AssetResponse> answer_asset_request(std::string_view address, const AssetSet& assets,
                                                  const std::optional<std::string>& policy) {
  const auto found = look_up(request_path(address), assets);
  if (!found) return std::nullopt;
  AssetResponse response{found->body, mime_type(found->key, found->body),
                         found->key.ends_with(".html"), std::nullopt};
  if (policy && response.is_page)
    response.content_security_policy = content_security_policy(*policy, assets.hashes(found->key));
  return response;
}

}  // namespace veq::shell
