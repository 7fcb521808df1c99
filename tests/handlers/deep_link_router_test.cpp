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

using testing::FakeRuntime;
using testing::FakeWindow;
using testing::kHost;
using testing::kLauncher;
using testing::kOrigin;
using testing::parse_url;
using testing::room;
using Op = FakeWindow::Operation;

const std::vector<Op> kBroughtForward = {Op::unminimize, Op::show, Op::set_focus};
const std::vector<Op> kNavigatedAndBroughtForward = {Op::navigate, Op::unminimize, Op::show,
                                                     Op::set_focus};

// What the router did with one link: the navigation it asked for, if any, and whether it
// brought the window forward.
struct LinkCase {
  std::string link;
  std::string current;
  std::optional<std::string> navigation;
  bool brought_forward;
};

class HandleDeepLink : public ::testing::Test {
 protected:
  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
  std::shared_ptr<FakeWindow> main = runtime->add_window("main", parse_url(kLauncher));

  void expect_outcomes(const std::vector<LinkCase>& cases) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.link + " on " + c.current);
      runtime = std::make_shared<FakeRuntime>();
      main = runtime->add_window("main", parse_url(c.current));
      handle_deep_link(runtime->handle(), parse_url(c.link));
      std::vector<std::string> navigations;
      for (const auto& target : main->navigations()) navigations.push_back(target.href());
      EXPECT_EQ(navigations, c.navigation ? std::vector<std::string>{*c.navigation}
                                          : std::vector<std::string>{});
      const auto expected_operations = c.navigation        ? kNavigatedAndBroughtForward
                                       : c.brought_forward ? kBroughtForward
                                                           : std::vector<Op>{};
      EXPECT_EQ(main->operations(), expected_operations);
    }
  }
};

const std::string kInMeeting = kOrigin + "/meeting/zzz-yyyy-xxx?client=desktop&join=1";
const std::string kConnect = kOrigin + "/desktop/connect";
const std::string kFinish = kOrigin + "/desktop/finish";

TEST_F(HandleDeepLink, MeetingLinksOpenTheRoomUnlessAMeetingIsShown) {
  const std::string abc = room("abc-defg-hij");
  expect_outcomes({
      {"veqmeet://meeting/abc-defg-hij", kLauncher, abc, true},
      {"veqmeet://meeting/123456789", kLauncher, room("123-456-789"), true},
      {"veqmeet://meeting//abc-defg-hij", kLauncher, abc, true},
      {"veqmeet://meeting/abc-defg-hij?x=1#top", kLauncher, abc, true},
      {"veqmeet://meeting/" + kOrigin + "/meeting/abc-defg-hij", kLauncher, abc, true},
      {"veqmeet://meeting/abc-defg-hij", kOrigin + "/meeting", abc, true},
      {"veqmeet://meeting/abc-defg-hij", kConnect, abc, true},
      {"veqmeet://meeting/abc-defg-hij/", kLauncher, std::nullopt, false},
      {"veqmeet://meeting", kLauncher, std::nullopt, false},
      {"veqmeet://meeting/", kLauncher, std::nullopt, false},
      {"veqmeet://meeting/abc-defg-hij", kInMeeting, std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", kOrigin + "/meeting/", std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", "https://elsewhere.example/meeting/x", std::nullopt, true},
      // The room as the service reads its path.
      {"veqmeet://meeting/abc-defg-hij", kOrigin + "/%6Deeting/x", std::nullopt, true},
      {"veqmeet://signin/abc-defg-hij", kOrigin + "/%6deeting/", std::nullopt, true},
      {"veqmeet://meeting/abc-defg-hij", kOrigin + "/meeting%2Fx", abc, true},
      {"veqmeet://meeting/ab", kInMeeting, std::nullopt, false},
  });
}

TEST_F(HandleDeepLink, SigninLinksStartTheSignInWithTheRoomToReturnTo) {
  expect_outcomes({
      {"veqmeet://signin/abc-defg-hij", kLauncher,
       kConnect + "?next=%2Fmeeting%2Fabc-defg-hij%3Fjoin%3D1", true},
      {"veqmeet://signin//123456789", kLauncher,
       kConnect + "?next=%2Fmeeting%2F123-456-789%3Fjoin%3D1", true},
      {"veqmeet://signin", kLauncher, kConnect, true},
      {"veqmeet://signin/", kOrigin + "/dashboard", kConnect, true},
      {"veqmeet://signin/a.b", kLauncher, kConnect, true},
      {"veqmeet://signin/abc-defg-hij", kInMeeting, std::nullopt, true},
  });
}

TEST_F(HandleDeepLink, OpenLinksOnlyBringTheWindowForward) {
  expect_outcomes({
      {"veqmeet://open", kLauncher, std::nullopt, true},
      {"veqmeet://open/anything?x=1#y", kOrigin + "/dashboard", std::nullopt, true},
      {"veqmeet://open", kInMeeting, std::nullopt, true},
  });
}

TEST_F(HandleDeepLink, AuthLinksFinishOnlyTheSignInShownOnTheConnectPage) {
  expect_outcomes({
      {"veqmeet://auth/callback?code=1&state=2", kConnect, kFinish + "#code=1&state=2", true},
      {"veqmeet://auth/callback?code=1", kConnect + "?next=%2Fmeeting%2Fx", kFinish + "#code=1",
       true},
      {"veqmeet://auth/callback", kConnect, kFinish, true},
      {"veqmeet://auth/callback?", kConnect, kFinish + "#", true},
      {"veqmeet://auth/callback?a=b`c", kConnect, kFinish + "#a=b%60c", true},
      {"veqmeet://auth/callback/?code=1", kConnect, std::nullopt, false},
      {"veqmeet://auth/Callback?code=1", kConnect, std::nullopt, false},
      {"veqmeet://auth?code=1", kConnect, std::nullopt, false},
      {"veqmeet://auth/callback?code=1", kLauncher, std::nullopt, false},
      {"veqmeet://auth/callback?code=1", kOrigin + "/dashboard", std::nullopt, false},
      {"veqmeet://auth/callback?code=1", kConnect + "/", std::nullopt, false},
      {"veqmeet://auth/callback?code=1", "http://" + kHost + "/desktop/connect", std::nullopt,
       false},
      {"veqmeet://auth/callback?code=1", "https://" + kHost + ":8443/desktop/connect", std::nullopt,
       false},
  });
}

TEST_F(HandleDeepLink, DropsLinksOfOtherFormsSilently) {
  expect_outcomes({
      {"VEQMEET://meeting/abc-defg-hij", kLauncher, room("abc-defg-hij"), true},
      {"veqmeet://MEETING/abc-defg-hij", kLauncher, std::nullopt, false},
      {"veqmeet://Open", kLauncher, std::nullopt, false},
      {"veqmeet://meeting:8080/abc-defg-hij", kLauncher, std::nullopt, false},
      {"veqmeet://user@open", kLauncher, std::nullopt, false},
      {"veqmeet://:secret@open", kLauncher, std::nullopt, false},
      {"veqmeet:open", kLauncher, std::nullopt, false},
      {"veqmeet:/meeting/abc-defg-hij", kLauncher, std::nullopt, false},
      {"veqmeet:///abc-defg-hij", kLauncher, std::nullopt, false},
      {"veqmeet://elsewhere/abc-defg-hij", kLauncher, std::nullopt, false},
      {kOrigin + "/meeting/abc-defg-hij", kLauncher, std::nullopt, false},
  });
}

TEST_F(HandleDeepLink, DropsLinksWhenTheMainWindowCannotBeAsked) {
  runtime->remove_window("main");
  const auto other = runtime->add_window("other", parse_url(kLauncher));
  handle_deep_link(runtime->handle(), parse_url("veqmeet://open"));
  EXPECT_TRUE(other->operations().empty());

  main = runtime->add_window("main", parse_url(kLauncher));
  main->fail_reading("the web view is gone");
  handle_deep_link(runtime->handle(), parse_url("veqmeet://open"));
  handle_deep_link(runtime->handle(), parse_url("veqmeet://meeting/abc-defg-hij"));
  EXPECT_TRUE(main->operations().empty());
}

TEST_F(HandleDeepLink, BringsTheWindowForwardWhenTheNavigationFails) {
  main->fail(Op::navigate, "navigation could not be posted");
  main->fail(Op::show, "window is gone");
  handle_deep_link(runtime->handle(), parse_url("veqmeet://meeting/abc-defg-hij"));
  EXPECT_EQ(main->operations(), kNavigatedAndBroughtForward);
}

TEST_F(HandleDeepLink, TestsEachLinkOfAListAgainstThePageShownAtItsTurn) {
  for (const std::string link : {"veqmeet://meeting/abc-defg-hij", "veqmeet://meeting/zzz-yyy",
                                 "veqmeet://auth/callback?code=1", "veqmeet://signin"}) {
    handle_deep_link(runtime->handle(), parse_url(link));
  }
  ASSERT_EQ(main->navigations().size(), 1u);
  EXPECT_EQ(main->navigations()[0].href(), room("abc-defg-hij"));

  main = runtime->add_window("main", parse_url(kLauncher));
  for (const std::string link : {"veqmeet://signin", "veqmeet://auth/callback?code=1"}) {
    handle_deep_link(runtime->handle(), parse_url(link));
  }
  ASSERT_EQ(main->navigations().size(), 2u);
  EXPECT_EQ(main->navigations()[0].href(), kConnect);
  EXPECT_EQ(main->navigations()[1].href(), kFinish + "#code=1");
}

}  // namespace
}  // namespace veq::navigation
