#include <glib.h>
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "desktop-ui/launcher_assets.h"
#include "shell/asset_protocol.h"
#include "tests/unit/independent_sha256.h"

namespace {

using veq::desktop_ui::launcher_assets;
using veq::shell::answer_asset_request;
using veq::shell::AssetSet;
using veq::shell::content_security_policy;
using veq::shell::HashSource;

const std::string POLICY =
    "default-src 'self'; connect-src veqipc:; img-src 'self' data:; style-src 'self'; "
    "script-src 'self'; object-src 'none'; base-uri 'none'";

using veq::testing::sha256_base64;

struct LauncherCase {
  const char* address;
  const char* key;  // the entry whose bytes answer it
  const char* mime_type;
};

void PrintTo(const LauncherCase& c, std::ostream* out) { *out << c.address; }

class LauncherRequest : public testing::TestWithParam<LauncherCase> {};

TEST_P(LauncherRequest, IsAnsweredFromTheEntryItResolvesTo) {
  const auto& param = GetParam();
  const auto response = answer_asset_request(param.address, launcher_assets(), POLICY);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body.data(), launcher_assets().get(param.key)->data()) << "as " << param.key;
  EXPECT_EQ(response->mime_type, param.mime_type);
  // Only the page carries the policy and the page's own headers.
  const bool page = std::string(param.key) == "/index.html";
  EXPECT_EQ(response->content_security_policy.has_value(), page);
  EXPECT_EQ(response->is_page, page);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LauncherRequest,
    testing::Values(LauncherCase{"veqapp://localhost", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/index.html", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/index", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/?join=1#top", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/main.css", "/main.css", "text/css"},
                    LauncherCase{"veqapp://localhost/main.js", "/main.js", "text/javascript"},
                    LauncherCase{"veqapp://localhost/main.js?x#y", "/main.js", "text/javascript"},
                    LauncherCase{"veqapp://localhost/main.js#y?x", "/main.js", "text/javascript"},
                    LauncherCase{"veqapp://localhost/main.js/", "/main.js", "text/javascript"},
                    LauncherCase{"veqapp://localhost/%6Dain.js", "/main.js", "text/javascript"},
                    LauncherCase{"veqapp://localhost/mark.png", "/mark.png", "image/png"},
                    LauncherCase{"veqapp://localhost/facade.webp", "/facade.webp", "image/webp"},
                    // Names that are in no entry get the launcher page.
                    LauncherCase{"veqapp://localhost/missing", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/?/main.js", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost//main.js", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/MAIN.JS", "/index.html", "text/html"},
                    // Attempts to step out of the set: nothing outside it is ever looked at.
                    LauncherCase{"veqapp://localhost/../main.js", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/../../etc/passwd", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/%2e%2e/%2E%2E/etc/passwd", "/index.html",
                                 "text/html"},
                    LauncherCase{"veqapp://localhost/%2Fetc%2Fpasswd", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/main.js%00.png", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/%00", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/%FF%FE", "/index.html", "text/html"},
                    LauncherCase{"veqapp://localhost/%zz", "/index.html", "text/html"}));

TEST(LauncherPolicy, AddsTheServedScriptsHashAfterSelfAndKeepsTheRestAsConfigured) {
  const auto script = launcher_assets().get("/main.js");
  ASSERT_TRUE(script.has_value());
  const std::string hash = "'sha256-" + sha256_base64(*script) + "'";

  const auto response = answer_asset_request("veqapp://localhost/", launcher_assets(), POLICY);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->content_security_policy,
            "default-src 'self'; connect-src veqipc:; img-src 'self' data:; style-src 'self'; "
            "script-src 'self' " +
                hash + "; object-src 'none'; base-uri 'none'");
}

TEST(LauncherPolicy, IsLeftOutWhenNoneIsConfigured) {
  for (const char* address : {"veqapp://localhost/", "veqapp://localhost/main.js"}) {
    const auto response = answer_asset_request(address, launcher_assets(), std::nullopt);
    ASSERT_TRUE(response.has_value());
    EXPECT_FALSE(response->content_security_policy.has_value()) << address;
  }
}

// A set of our own, to show the lookup order, the decoding of names and content sniffing.
class TableSet final : public AssetSet {
 public:
  using Files = std::map<std::string, std::string, std::less<>>;
  explicit TableSet(Files files) : files_(std::move(files)) {}
  std::optional<std::string_view> get(std::string_view key) const override {
    const auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return it->second;
  }
  // A hash named after the key, so a test can see which key's hashes were used.
  std::vector<HashSource> hashes(std::string_view key) const override {
    return {{HashSource::Kind::script, "'for" + std::string(key) + "'"}};
  }

 private:
  Files files_;
};

const TableSet& sample_set() {
  static const TableSet set(TableSet::Files{
      {"/index.html", "index"},
      {"/docs.html", "docs page"},
      {"/docs/index.html", "docs folder"},
      {"/guide/index.html", "guide folder"},
      {"/caf\xC3\xA9.css", "cafe"},
      {"/a\xEF\xBF\xBD", "one replacement"},
      {"/a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", "three replacements"},
      {"/photo", "\x89PNG\r\n\x1A\n...."},
      {"/clip.webp", "RIFF\x10\x01\x02\x03WEBPVP8 "},
      {"/fake.png", "not a picture"},
  });
  return set;
}

struct SampleCase {
  const char* path;
  const char* body;
  const char* mime_type;
};

void PrintTo(const SampleCase& c, std::ostream* out) { *out << c.path; }

class SampleRequest : public testing::TestWithParam<SampleCase> {};

TEST_P(SampleRequest, ResolvesLikeThis) {
  const auto response = answer_asset_request(std::string("veqapp://localhost") + GetParam().path,
                                             sample_set(), std::nullopt);
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->body, GetParam().body);
  EXPECT_EQ(response->mime_type, GetParam().mime_type);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SampleRequest,
    testing::Values(
        // The page before the folder of the same name.
        SampleCase{"/docs", "docs page", "text/html"},
        SampleCase{"/docs/", "docs page", "text/html"},
        SampleCase{"/guide", "guide folder", "text/html"},
        SampleCase{"/guide/", "guide folder", "text/html"},
        SampleCase{"/caf%C3%A9.css", "cafe", "text/css"},
        // Invalid UTF-8 after decoding: each maximal bad sequence is one U+FFFD.
        SampleCase{"/a%FF", "one replacement", "application/octet-stream"},
        SampleCase{"/a%C3", "one replacement", "application/octet-stream"},
        SampleCase{"/a%F0%9F%98", "one replacement", "application/octet-stream"},
        SampleCase{"/a%ED%A0%80", "three replacements", "application/octet-stream"},
        SampleCase{"/a%C0%AF%80", "three replacements", "application/octet-stream"},
        // Images by their content, not their name.
        SampleCase{"/photo", "\x89PNG\r\n\x1A\n....", "image/png"},
        SampleCase{"/clip.webp", "RIFF\x10\x01\x02\x03WEBPVP8 ", "image/webp"},
        SampleCase{"/fake.png", "not a picture", "application/octet-stream"}));

TEST(SampleRequest, TakesTheHashesOfThePageItResolvedTo) {
  const auto response =
      answer_asset_request("veqapp://localhost/docs", sample_set(), "script-src 'self'");
  ASSERT_TRUE(response.has_value());
  EXPECT_EQ(response->content_security_policy, "script-src 'self' 'for/docs.html'");
}

TEST(SampleRequest, HasNoAnswerWhenTheSetLacksTheLauncherPage) {
  const TableSet set(TableSet::Files{{"/main.js", "x"}});
  EXPECT_TRUE(answer_asset_request("veqapp://localhost/main.js", set, std::nullopt).has_value());
  EXPECT_FALSE(answer_asset_request("veqapp://localhost/", set, std::nullopt).has_value());
}

struct PolicyCase {
  const char* policy;
  std::vector<HashSource> hashes;
  const char* header;
};

void PrintTo(const PolicyCase& c, std::ostream* out) { *out << '"' << c.policy << '"'; }

class PolicyHeader : public testing::TestWithParam<PolicyCase> {};

TEST_P(PolicyHeader, IsBuiltLikeThis) {
  EXPECT_EQ(content_security_policy(GetParam().policy, GetParam().hashes), GetParam().header);
}

const HashSource SCRIPT{HashSource::Kind::script, "'sha256-s'"};
const HashSource SCRIPT2{HashSource::Kind::script, "'sha256-t'"};
const HashSource STYLE{HashSource::Kind::style, "'sha256-c'"};

INSTANTIATE_TEST_SUITE_P(
    Policies, PolicyHeader,
    testing::Values(
        PolicyCase{
            "default-src 'self'; script-src 'self'", {}, "default-src 'self'; script-src 'self'"},
        PolicyCase{
            "script-src 'self'", {SCRIPT, SCRIPT2}, "script-src 'self' 'sha256-s' 'sha256-t'"},
        // 'self' is added where missing, and kept once where it is already written in any case.
        PolicyCase{"script-src https:", {SCRIPT}, "script-src https: 'self' 'sha256-s'"},
        PolicyCase{"SCRIPT-SRC 'SELF'", {SCRIPT}, "SCRIPT-SRC 'SELF' 'sha256-s'"},
        PolicyCase{"script-src 'selfish'", {SCRIPT}, "script-src 'selfish' 'self' 'sha256-s'"},
        // A missing directive is added at the end.
        PolicyCase{
            "default-src 'self'", {SCRIPT}, "default-src 'self'; script-src 'self' 'sha256-s'"},
        PolicyCase{"", {SCRIPT}, "script-src 'self' 'sha256-s'"},
        // Style hashes go to style-src alone.
        PolicyCase{"style-src 'self'; script-src 'self'",
                   {STYLE},
                   "style-src 'self' 'sha256-c'; script-src 'self'"},
        PolicyCase{"script-src 'self'",
                   {STYLE, SCRIPT},
                   "script-src 'self' 'sha256-s'; style-src 'self' 'sha256-c'"},
        // Space around directives and empty ones are dropped; order stays as configured.
        PolicyCase{"  img-src data: ;; script-src 'self'  ;",
                   {SCRIPT},
                   "img-src data:; script-src 'self' 'sha256-s'"},
        // Only the first script-src counts for a browser, so only that one is extended.
        PolicyCase{"script-src 'self'; script-src 'none'",
                   {SCRIPT},
                   "script-src 'self' 'sha256-s'; script-src 'none'"}));

}  // namespace
