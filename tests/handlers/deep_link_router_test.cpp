/*
 * Checks handle_deep_link, which reads a veqmeet link and the page the main window shows. From
 * these it navigates the window and brings it forward, only brings it forward, or does nothing.
 * The HandleDeepLink fixture rebuilds a FakeRuntime with a single main window for each case. It
 * compares the recorded navigations and window operations against a LinkCase. The covered forms
 * are meeting, signin, open and auth/callback links, malformed links, a missing or unreadable main
 * window, failing operations, and runs of several links in a row.
 */
#include "navigation/deep_link_router.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/test_addresses.h"
#include "tests/support/fake_runtime.h"

namespace veq::navigation {
namespace {

using testing::BROUGHT_FORWARD;
using testing::FakeRuntime;
using testing::FakeWindow;
using testing::HOST;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;
using Op = FakeWindow::Operation;

// The sequence expected after every navigation; operations are compared as an ordered list, so the
// order of the bring-forward steps matters.
const std::vector<Op> NAVIGATED_AND_BROUGHT_FORWARD = {Op::navigate, Op::unminimize, Op::show,
                                                       Op::set_focus};

// What the router did with one link: the navigation it asked for, if any, and whether it
// brought the window forward.
struct LinkCase {
  std::string link;
  // Page the main window shows before the link arrives.
  std::string current;
  // The single expected navigation target; nullopt means none.
  std::optional<std::string> navigation;
  // Read only when navigation is empty, since a navigation already implies bringing the window
  // forward.
  bool brought_forward;
};

class HandleDeepLink : public ::testing::Test {
 protected:
  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
  std::shared_ptr<FakeWindow> main = runtime->add_window("main", parse_url(LAUNCHER));

  // Each case gets a fresh runtime and main window, so operations left by earlier cases cannot
  // leak into its expectations.
  void expect_outcomes(const std::vector<LinkCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.link + " on " + c.current);
      runtime = std::make_shared<FakeRuntime>();
      main = runtime->add_window("main", parse_url(c.current));
      handle_deep_link(runtime->handle(), parse_url(c.link));
      EXPECT_EQ(testing::hrefs(main->navigations()), c.navigation
                                                         ? std::vector<std::string>{*c.navigation}
                                                         : std::vector<std::string>{});
      const auto expected_operations = c.navigation        ? NAVIGATED_AND_BROUGHT_FORWARD
                                       : c.brought_forward ? BROUGHT_FORWARD
                                                           : std::vector<Op>{};
      EXPECT_EQ(main->operations(), expected_operations);
    }
  }
};

// A room page with a query, used as the state in which a meeting is already shown.
const std::string IN_MEETING = ORIGIN + "/meeting/zzz-yyyy-xxx?client=desktop&join=1";
const std::string CONNECT = ORIGIN + "/desktop/connect";
const std::string FINISH = ORIGIN + "/desktop/finish";

// A meeting code may have dashes or be nine digits (123456789 becomes 123-456-789). Extra leading
// slashes, a query or fragment, or a full service room URL are also accepted, and only the room is
// kept. A trailing slash or an empty code drops the link. While a room page shows, the window is
// only brought forward. An invalid code ("ab") is dropped even then, with no bring-forward.
TEST_F(HandleDeepLink, MeetingLinksOpenTheRoomUnlessAMeetingIsShown) {
  const std::string abc = room("abc-defg-hij");
  expect_outcomes({
      {"veqmeet://meeting/abc-defg-hij", LAUNCHER, abc, true},
      {"veqmeet://meeting/123456789", LAUNCHER, room("123-456-789"), true},
      {"veqmeet://meeting//abc-defg-hij", LAUNCHER, abc, true},
      {"veqmeet://meeting/abc-defg-hij?x=1#top", LAUNCHER, abc, true},
      {"veqmeet://meeting/" + ORIGIN + "/meeting/abc-defg-hij", LAUNCHER, abc, true},
      {"veqmeet://meeting/abc-defg-hij", ORIGIN + "/meetings", abc, true},
      {"veqmeet://meeting/abc-defg-hij", CONNECT, abc, true},
      {"veqmeet://meeting/abc-defg-hij/", LAUNCHER, std::nullopt, false},
      {"veqmeet://meeting", LAUNCHER, std::nullopt, false},
      {"veqmeet://meeting/", LAUNCHER, std::nullopt, false},
      {"veqmeet://meeting/abc-defg-hij", IN_MEETING, std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", ORIGIN + "/meeting/", std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", "https://elsewhere.example/meeting/x", std::nullopt, true},
      // A room under any spelling a server may route to it; "/meeting" too, since a server
      // that drops trailing slashes reads it as "/meeting/".
      {"veqmeet://meeting/abc-defg-hij", ORIGIN + "/%6Deeting/x", std::nullopt, true},
      {"veqmeet://signin/abc-defg-hij", ORIGIN + "/%6deeting/", std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", ORIGIN + "/meeting%2Fx", std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", ORIGIN + "//meeting/x", std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", ORIGIN + "/MEETING/x", std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", ORIGIN + "/meeting;x=1/x", std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", ORIGIN + "/meeting", std::nullopt, true},
      {"veqmeet://meeting/ab", IN_MEETING, std::nullopt, false},
  });
}

// Signin navigates to the connect page with next set to the percent-encoded room path plus join=1.
// A missing or invalid code ("a.b") still opens the connect page, without next. On a room page it
// only brings the window forward.
TEST_F(HandleDeepLink, SigninLinksStartTheSignInWithTheRoomToReturnTo) {
  expect_outcomes({
      {"veqmeet://signin/abc-defg-hij", LAUNCHER,
       CONNECT + "?next=%2Fmeeting%2Fabc-defg-hij%3Fjoin%3D1", true},
      {"veqmeet://signin//123456789", LAUNCHER,
       CONNECT + "?next=%2Fmeeting%2F123-456-789%3Fjoin%3D1", true},
      {"veqmeet://signin", LAUNCHER, CONNECT, true},
      {"veqmeet://signin/", ORIGIN + "/dashboard", CONNECT, true},
      {"veqmeet://signin/a.b", LAUNCHER, CONNECT, true},
      {"veqmeet://signin/abc-defg-hij", IN_MEETING, std::nullopt, true},
  });
}

// Open links never navigate, whatever path, query or current page they meet.
TEST_F(HandleDeepLink, OpenLinksOnlyBringTheWindowForward) {
  expect_outcomes({
      {"veqmeet://open", LAUNCHER, std::nullopt, true},
      {"veqmeet://open/anything?x=1#y", ORIGIN + "/dashboard", std::nullopt, true},
      {"veqmeet://open", IN_MEETING, std::nullopt, true},
  });
}

// A callback goes to the finish page with its query moved into the fragment, and characters such
// as a backtick are percent-encoded; a bare "?" gives an empty "#". It is accepted only for the
// exact path /callback and only on the connect page of the service origin, where a query is
// allowed but a trailing slash, http or another port are not. Otherwise nothing happens, not even
// bring-forward.
TEST_F(HandleDeepLink, AuthLinksFinishOnlyTheSignInShownOnTheConnectPage) {
  expect_outcomes({
      {"veqmeet://auth/callback?code=1&state=2", CONNECT, FINISH + "#code=1&state=2", true},
      {"veqmeet://auth/callback?code=1", CONNECT + "?next=%2Fmeeting%2Fx", FINISH + "#code=1",
       true},
      {"veqmeet://auth/callback", CONNECT, FINISH, true},
      {"veqmeet://auth/callback?", CONNECT, FINISH + "#", true},
      {"veqmeet://auth/callback?a=b`c", CONNECT, FINISH + "#a=b%60c", true},
      {"veqmeet://auth/callback/?code=1", CONNECT, std::nullopt, false},
      {"veqmeet://auth/Callback?code=1", CONNECT, std::nullopt, false},
      {"veqmeet://auth?code=1", CONNECT, std::nullopt, false},
      {"veqmeet://auth/callback?code=1", LAUNCHER, std::nullopt, false},
      {"veqmeet://auth/callback?code=1", ORIGIN + "/dashboard", std::nullopt, false},
      {"veqmeet://auth/callback?code=1", CONNECT + "/", std::nullopt, false},
      {"veqmeet://auth/callback?code=1", "http://" + HOST + "/desktop/connect", std::nullopt,
       false},
      {"veqmeet://auth/callback?code=1", "https://" + HOST + ":8443/desktop/connect", std::nullopt,
       false},
  });
}

// The scheme matches case-insensitively but the host does not. Ports, userinfo, links without the
// // authority, an empty or unknown host, and ordinary https links are all ignored.
TEST_F(HandleDeepLink, DropsLinksOfOtherFormsSilently) {
  expect_outcomes({
      {"VEQMEET://meeting/abc-defg-hij", LAUNCHER, room("abc-defg-hij"), true},
      {"veqmeet://MEETING/abc-defg-hij", LAUNCHER, std::nullopt, false},
      {"veqmeet://Open", LAUNCHER, std::nullopt, false},
      {"veqmeet://meeting:8080/abc-defg-hij", LAUNCHER, std::nullopt, false},
      {"veqmeet://user@open", LAUNCHER, std::nullopt, false},
      {"veqmeet://:secret@open", LAUNCHER, std::nullopt, false},
      {"veqmeet:open", LAUNCHER, std::nullopt, false},
      {"veqmeet:/meeting/abc-defg-hij", LAUNCHER, std::nullopt, false},
      {"veqmeet:///abc-defg-hij", LAUNCHER, std::nullopt, false},
      {"veqmeet://elsewhere/abc-defg-hij", LAUNCHER, std::nullopt, false},
      {ORIGIN + "/meeting/abc-defg-hij", LAUNCHER, std::nullopt, false},
  });
}

// With no window labelled main, the other window is left alone. When the main window's address
// cannot be read, open and meeting links are both dropped rather than acted on.
TEST_F(HandleDeepLink, DropsLinksWhenTheMainWindowCannotBeAsked) {
  runtime->remove_window("main");
  const auto other = runtime->add_window("other", parse_url(LAUNCHER));
  handle_deep_link(runtime->handle(), parse_url("veqmeet://open"));
  EXPECT_TRUE(other->operations().empty());

  main = runtime->add_window("main", parse_url(LAUNCHER));
  main->fail_reading("the web view is gone");
  handle_deep_link(runtime->handle(), parse_url("veqmeet://open"));
  handle_deep_link(runtime->handle(), parse_url("veqmeet://meeting/abc-defg-hij"));
  EXPECT_TRUE(main->operations().empty());
}

// Navigate and show both fail, yet every step is still recorded, so one failed operation does not
// stop the rest.
TEST_F(HandleDeepLink, BringsTheWindowForwardWhenTheNavigationFails) {
  main->fail(Op::navigate, "navigation could not be posted");
  main->fail(Op::show, "window is gone");
  handle_deep_link(runtime->handle(), parse_url("veqmeet://meeting/abc-defg-hij"));
  EXPECT_EQ(main->operations(), NAVIGATED_AND_BROUGHT_FORWARD);
}

// Each link is judged against the page the previous one left. After the first room navigation, the
// other three links cause no further navigation: the callback in particular finds no connect page.
TEST_F(HandleDeepLink, TestsEachLinkOfAListAgainstThePageShownAtItsTurn) {
  for (const std::string link : {"veqmeet://meeting/abc-defg-hij", "veqmeet://meeting/zzz-yyy",
                                 "veqmeet://auth/callback?code=1", "veqmeet://signin"}) {
    handle_deep_link(runtime->handle(), parse_url(link));
  }
  ASSERT_EQ(main->navigations().size(), 1u);
  EXPECT_EQ(main->navigations()[0].href(), room("abc-defg-hij"));

  // Adding main again gives a fresh window on the launcher. Signin moves it to the connect page,
  // which is what lets the callback that follows through.
  main = runtime->add_window("main", parse_url(LAUNCHER));
  for (const std::string link : {"veqmeet://signin", "veqmeet://auth/callback?code=1"}) {
    handle_deep_link(runtime->handle(), parse_url(link));
  }
  ASSERT_EQ(main->navigations().size(), 2u);
  EXPECT_EQ(main->navigations()[0].href(), CONNECT);
  EXPECT_EQ(main->navigations()[1].href(), FINISH + "#code=1");
}

}  // namespace
}  // namespace veq::navigation
