#include "navigation/navigation_policy.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/browser_pages.h"
#include "shell/history_steps.h"
#include "tests/handlers/test_addresses.h"
#include "tests/support/fake_runtime.h"

namespace veq::navigation {
namespace {

using testing::FakeRuntime;
using testing::HOST;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;

struct NavigationCase {
  std::string target;
  bool loaded;
  bool authorization;  // the authorization page with some query or fragment
};

TEST(AllowNavigation, LoadsOnlyOurPagesAndTheServiceButNeverTheAuthorizationPage) {
  const std::string authorize = ORIGIN + "/desktop/authorize";
  const std::vector<NavigationCase> cases = {
      {"veqapp://localhost/", true, false},
      {"veqapp://localhost/index.html?x=1#y", true, false},
      {"veqapp://localhost:1234/main.js", true, false},
      {"VEQAPP://localhost/", true, false},
      {"veqapp://LOCALHOST/", false, false},
      {"veqapp://localhost.example/", false, false},
      {"veqapp://other/", false, false},
      // The shell serves nothing over http(s): a local web server is no page of ours.
      {"http://localhost/", false, false},
      {"https://localhost/", false, false},
      {"http://localhost:8080/index.html", false, false},
      {"http://veqapp.localhost/", false, false},
      {"http://127.0.0.1/", false, false},
      {room("abc-defg-hij"), true, false},
      {ORIGIN + "/desktop/connect", true, false},
      {ORIGIN + "/dashboard", true, false},
      {authorize, false, true},
      {authorize + "?state=1&x=%20", false, true},
      {authorize + "#top", false, true},
      {"https://" + HOST + ":443/desktop/authorize?a=b#c", false, true},
      // The spellings of the page that the engine sends to the service as the page.
      {ORIGIN + "/desktop/%61uthorize?x=1#y", false, true},
      {ORIGIN + "/%64esktop/authoriz%65", false, true},
      {ORIGIN + "/desktop/%%36%31uthorize", false, true},
      {ORIGIN + "/desktop/x/%2e%2E/authorize", false, true},
      {ORIGIN + "/desktop/x/%%32%65%%32%65/authorize", false, true},
      // Spellings that some common server routes to the page: repeated slashes merged
      // (nginx, Python's http.server), a trailing slash, dot or space dropped (Windows names),
      // ";" parameters (servlet containers), any case (IIS), every escape decoded, as often
      // as decoding forms one.
      {ORIGIN + "//desktop/authorize", false, true},
      {ORIGIN + "/desktop//authorize?x=1#y", false, true},
      {ORIGIN + "///desktop///authorize///", false, true},
      {authorize + "/", false, true},
      {authorize + ".", false, true},
      {authorize + "%2E", false, true},
      {authorize + "%20", false, true},
      {authorize + "%20.%20.", false, true},
      {authorize + "%09", false, true},
      {authorize + ";x=1", false, true},
      {ORIGIN + "/desktop;a=b/authorize;c", false, true},
      {authorize + "%3Bx", false, true},
      {ORIGIN + "/DESKTOP/authorize", false, true},
      {ORIGIN + "/desktop/Authorize", false, true},
      {ORIGIN + "/desktop/%41uthorize", false, true},
      {ORIGIN + "/Desktop/AUTHORIZE/", false, true},
      {ORIGIN + "/desktop%2Fauthorize", false, true},
      {ORIGIN + "/desktop%2fauthorize", false, true},
      {ORIGIN + "/desktop%5Cauthorize", false, true},
      {ORIGIN + "/desktop%252Fauthorize", false, true},
      {ORIGIN + "/desktop/%2561uthorize", false, true},
      {ORIGIN + "/desktop/%u0061uthorize", false, true},
      {authorize + "%2F", false, true},
      {authorize + "%3Fx=1", false, true},
      {authorize + "%23x", false, true},
      {authorize + "%00.png", false, true},
      {ORIGIN + "/desktop/x%2F..%2Fauthorize", false, true},
      {ORIGIN + "/desktop/authorize/x/%252E%252E", false, true},
      // Parameters taken before decoding, as servlet containers do: what they hide goes.
      {authorize + ";x%252F..%252F..", false, true},
      // Letters that a case-blind server may take for the ASCII ones: dotless i, long s,
      // the Kelvin sign, full-width letters; bytes that are no UTF-8 skipped.
      {ORIGIN + "/desktop/author%C4%B1ze", false, true},
      {ORIGIN + "/de%C5%BFktop/authorize", false, true},
      {ORIGIN + "/des%E2%84%AAtop/authorize", false, true},
      {ORIGIN + "/desktop/%EF%BD%81uthorize", false, true},
      {ORIGIN + "/desktop/auth%FForize", false, true},
      // Near misses stay pages of the service.
      {authorize + "x", true, false},
      {authorize + "s/", true, false},
      {authorize + "-x", true, false},
      {authorize + "/x", true, false},
      {authorize + "%2Fx", true, false},
      {ORIGIN + "/desktop", true, false},
      {ORIGIN + "/authorize", true, false},
      {ORIGIN + "/x/desktop/authorize", true, false},
      {ORIGIN + "/desktopauthorize", true, false},
      {ORIGIN + "/dashboard?next=/desktop/authorize", true, false},
      {ORIGIN + "/dashboard#/desktop/authorize", true, false},
      {"http://" + HOST + "/desktop/authorize", false, false},
      {"https://" + HOST + ":8443/desktop/authorize", false, false},
      {"https://user@" + HOST + "/desktop/authorize", false, false},
      {"https://" + HOST + ":8443/", false, false},
      {"https://user@" + HOST + "/", false, false},
      {"https://meet.example.com/", false, false},
      {"about:blank", false, false},
      {"data:text/html,hello", false, false},
  };
  for (const auto& [target, loaded, authorization] : cases) {
    SCOPED_TRACE(target);
    const auto address = parse_url(target);
    EXPECT_EQ(allow_navigation(address), loaded);
    // The window leaves to the browser exactly the page with any query or fragment.
    EXPECT_EQ(shell::is_browser_page(authorization_page(), address), authorization);
  }
}

TEST(HistoryStep, PassesOverEntriesForTheAuthorizationPage) {
  const std::vector<url::Url> pages = {authorization_page()};
  const std::string authorize = ORIGIN + "/desktop/authorize?state=s";
  const std::string dashboard = ORIGIN + "/dashboard";
  // (the addresses that way, nearest first; where the step goes)
  const std::vector<std::pair<std::vector<std::string>, std::optional<std::size_t>>> cases = {
      {{dashboard, authorize}, 0},
      {{authorize, dashboard}, 1},
      {{authorize, ORIGIN + "//Desktop/Authorize/", "", "veqapp://localhost/"}, 3},
      {{authorize, ORIGIN + "/desktop%2Fauthorize"}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [addresses, step] : cases) {
    SCOPED_TRACE(::testing::PrintToString(addresses));
    EXPECT_EQ(shell::history_step(addresses, pages), step);
  }
}

TEST(BrowserOpener, OpensTheBrowserAtMostOnceASecond) {
  const auto runtime = std::make_shared<FakeRuntime>();
  BrowserOpener opener(runtime->handle());
  const auto at = [](int ms) {
    return BrowserOpener::Clock::time_point(std::chrono::milliseconds(100000 + ms));
  };
  const auto page = [](int n) {
    return parse_url(ORIGIN + "/desktop/authorize?n=" + std::to_string(n));
  };
  for (const int ms : {0, 1, 500, 999, 1000, 1500, 1999, 2000, 5000, 5001}) {
    opener(page(ms), at(ms));
  }
  EXPECT_EQ(runtime->browser_opens(),
            (std::vector<url::Url>{page(0), page(1000), page(2000), page(5000)}));
}

TEST(BrowserOpener, AFailedOpenStillCountsForTheSecond) {
  const auto runtime = std::make_shared<FakeRuntime>();
  runtime->fail_browser("no URL opener");
  BrowserOpener opener(runtime->handle());
  const BrowserOpener::Clock::time_point start(std::chrono::seconds(100));
  opener(authorization_page(), start);
  opener(authorization_page(), start + std::chrono::milliseconds(10));
  EXPECT_EQ(runtime->browser_opens().size(), 1u);
}

TEST(DenyNewWindow, RefusesEveryRequest) {
  for (const std::string& target : {ORIGIN + "/meeting/abc", std::string("veqapp://localhost/"),
                                    std::string("https://meet.example.com/")}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(deny_new_window(parse_url(target), {.x = 0, .y = 0, .width = 640, .height = 480}),
              shell::NewWindowResponse::deny);
  }
}

}  // namespace
}  // namespace veq::navigation
