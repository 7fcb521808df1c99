// libFuzzer target for the asset scheme's request handling. Any request address is answered
// with the bytes of exactly one entry of the set (the launcher page when nothing else matches),
// only HTML entries carry the policy, and a set without the launcher page answers nothing rather
// than something outside it. AddressSanitizer catches any read past the entries' bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_protocol.h"

namespace {

using veq::shell::AssetSet;
using veq::shell::HashSource;

class MapAssets : public AssetSet {
 public:
  explicit MapAssets(std::map<std::string, std::string, std::less<>> entries)
      : entries_(std::move(entries)) {}
  std::optional<std::string_view> get(std::string_view key) const override {
    const auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    return std::string_view(found->second);
  }
  std::vector<HashSource> hashes(std::string_view key) const override {
    if (!entries_.contains(key)) std::abort();  // asked about a key outside the set
    return {{HashSource::Kind::script, "'sha256-c2NyaXB0'"},
            {HashSource::Kind::style, "'sha256-c3R5bGU='"}};
  }
  // The key whose bytes these are, when the view is exactly one entry's bytes.
  std::optional<std::string> owner(std::string_view body) const {
    for (const auto& [key, bytes] : entries_) {
      if (body.data() == bytes.data() && body.size() == bytes.size()) return key;
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

const MapAssets& full_set() {
  static const MapAssets set({{"/index.html", "<!doctype html><title>launcher</title>"},
                              {"/main.js", "main();"},
                              {"/main.css", "body{}"},
                              {"/mark.png", std::string("\x89PNG\r\n\x1A\n", 8) + "png"},
                              {"/facade.webp", "RIFF\0\0\0\0WEBPVP8 "},
                              {"/help.html", "<p>help</p>"},
                              {"/docs/index.html", "<p>docs</p>"},
                              {"/\xC3\xA9t\xC3\xA9.txt", "summer"}});
  return set;
}

const MapAssets& set_without_launcher() {
  static const MapAssets set({{"/main.js", "main();"}, {"/help.html", "<p>help</p>"}});
  return set;
}

[[noreturn]] void fail(const char* what, std::string_view address, std::string_view detail) {
  std::fprintf(stderr, "%s\n  address: \"%.*s\"\n  detail:  \"%.*s\"\n", what,
               static_cast<int>(address.size()), address.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

void check(std::string_view address, const MapAssets& set, bool has_launcher) {
  static const std::optional<std::string> POLICY = "default-src 'self'; script-src 'self'";
  for (const auto& policy : {POLICY, std::optional<std::string>()}) {
    const auto response = veq::shell::answer_asset_request(address, set, policy);
    if (!response) {
      if (has_launcher) fail("no answer although the launcher page is in the set", address, "");
      continue;
    }
    const auto key = set.owner(response->body);
    if (!key) fail("answered with bytes of no entry", address, response->body);
    const bool html = key->ends_with(".html");
    if (response->content_security_policy.has_value() != (html && policy.has_value())) {
      fail("policy header on the wrong entry", address, *key);
    }
    if (html && response->mime_type != "text/html") fail("HTML of another type", address, *key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check(input, full_set(), true);
  check(input, set_without_launcher(), false);
  // The same text as the path of a request on the asset origin.
  const std::string address = "veqapp://localhost/" + std::string(input);
  check(address, full_set(), true);
  return 0;
}
