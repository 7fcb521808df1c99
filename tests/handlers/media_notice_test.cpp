/*
 * Checks when the app sends a meeting to the system browser. room_for_browser is tested as a pure
 * function of engine features and page address. The notice is then driven through a main-window
 * fixture with show(), press_notice_action() and close_notice(). The fixture's runtime records
 * browser opens and window navigations, and its engine features can change between pages, so
 * several tests depend on the order of set_engine_features and show calls.
 */
#include "app/media_notice.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/main_window_fixture.h"
#include "tests/handlers/test_addresses.h"

namespace veq::app {
namespace {

using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;

// The two answers an engine can give; std::nullopt in place of either stands for an engine that
// has not answered yet.
const shell::EngineFeatures WITH_WEBRTC{.webrtc = true};
const shell::EngineFeatures WITHOUT_WEBRTC{.webrtc = false};

// Each case pairs a page with the browser address expected when the engine lacks WebRTC, and
// nullopt means no hand-off. The same pages must give nullopt both with WebRTC and with no answer.
TEST(RoomForBrowser, OnlyRoomsOfTheServiceOnAnEngineKnownToLackWebrtc) {
  // The form every accepted spelling of this room maps to. The path word is folded to lowercase
  // but the code keeps its case, so /Meeting/ABC-defg-hij becomes /meeting/ABC-defg-hij?join=1.
  const std::string browser_room = ORIGIN + "/meeting/abc-defg-hij?join=1";
  struct Case {
    std::string page;
    std::optional<std::string> without_webrtc;
  };
  const std::vector<Case> cases = {
      {room("abc-defg-hij"), browser_room},
      {ORIGIN + "/meeting/abc-defg-hij", browser_room},
      {ORIGIN + "/meeting/abc-defg-hij/?x=1#top", browser_room},
      {ORIGIN + "/meeting/123-456-789", ORIGIN + "/meeting/123-456-789?join=1"},
      // The room under any spelling a server may route to it.
      {ORIGIN + "/%6Deeting/abc-defg-hij", browser_room},
      {ORIGIN + "/x/../%6deeting/abc%2Ddefg-hij", browser_room},
      {ORIGIN + "/meeting%2Fabc-defg-hij", browser_room},
      {ORIGIN + "//meeting//abc-defg-hij//", browser_room},
      {ORIGIN + "/MEETING/abc-defg-hij", browser_room},
      {ORIGIN + "/meeting;x/abc-defg-hij;y.", browser_room},
      {ORIGIN + "/Meeting/ABC-defg-hij", ORIGIN + "/meeting/ABC-defg-hij?join=1"},
      // What the page's query holds does not matter: the browser gets the room alone.
      {ORIGIN + "/meeting/abc-defg-hij?host=meet.example", browser_room},
      {LAUNCHER, std::nullopt},
      {LAUNCHER + "meeting/abc-defg-hij", std::nullopt},
      {ORIGIN + "/dashboard", std::nullopt},
      {ORIGIN + "/desktop/connect", std::nullopt},
      {ORIGIN + "/meetings/abc-defg-hij", std::nullopt},
      {ORIGIN + "/meeting/", std::nullopt},
      {ORIGIN + "/meeting/ab", std::nullopt},
      {ORIGIN + "/meeting/abc-defg-hij/x", std::nullopt},
      {"http://" + testing::HOST + "/meeting/abc-defg-hij", std::nullopt},
      {ORIGIN + ":8443/meeting/abc-defg-hij", std::nullopt},
      {"https://foreign.example/meeting/abc-defg-hij", std::nullopt},
  };
  for (const auto& c : cases) {
    // All cases share one loop, so the trace tags each failure with the page that caused it.
    SCOPED_TRACE(c.page);
    const auto page = parse_url(c.page);
    const auto without = room_for_browser(WITHOUT_WEBRTC, page);
    // Compares href text, so each expected column entry can be a plain string or nullopt.
    EXPECT_EQ(without ? std::optional(without->href()) : std::nullopt, c.without_webrtc);
    // Where the engine carries calls, or has not answered yet, no page needs the browser.
    EXPECT_EQ(room_for_browser(WITH_WEBRTC, page), std::nullopt);
    EXPECT_EQ(room_for_browser(std::nullopt, page), std::nullopt);
  }
}

// The notice as the main window shows it, driven through the hook that the setup registers.
class MediaNoticeOnTheWindow : public testing::MainWindowTest {
 protected:
  // Only the presence of a notice is checked here; its text is checked once, in the test below.
  bool notice_shown() const { return main->notice().has_value(); }
};

// The pages are shown in sequence on one window, so each non-room step also checks that the
// previous room's notice was removed.
TEST_F(MediaNoticeOnTheWindow, ShowsOnRoomsAndGoesOnEveryOtherPage) {
  const std::vector<std::pair<std::string, bool>> pages = {
      {LAUNCHER, false},
      {room("abc-defg-hij"), true},
      {ORIGIN + "/dashboard", false},
      {room("123-456-789"), true},
      {ORIGIN + "/desktop/connect", false},
      {LAUNCHER, false},
  };
  for (const auto& [page, shown] : pages) {
    show(page);
    EXPECT_EQ(notice_shown(), shown) << page;
  }
  show(room("abc-defg-hij"));
  ASSERT_TRUE(notice_shown());
  // Pins the exact notice text and action label as the window receives them.
  EXPECT_EQ(main->notice()->text, "Bu kompyuterda video aloqa ilova ichida ishlamaydi.");
  EXPECT_EQ(main->notice()->action_label, "Uchrashuvni brauzerda ochish");
}

// One press must do two things: open the browser at the room with join=1, and move the window back
// to the launcher, each exactly once.
TEST_F(MediaNoticeOnTheWindow, ItsActionHandsTheRoomToTheBrowserAndReturnsToTheLauncher) {
  show(room("abc-defg-hij"));
  main->press_notice_action();
  EXPECT_EQ(browser_opens(), std::vector<std::string>{ORIGIN + "/meeting/abc-defg-hij?join=1"});
  EXPECT_EQ(navigations(), std::vector<std::string>{LAUNCHER});
}

// When the browser cannot open, the attempt is still recorded once, but the window makes no
// navigation and keeps the notice.
TEST_F(MediaNoticeOnTheWindow, WithoutTheBrowserTheRoomAndTheNoticeStay) {
  runtime->fail_browser("no browser");
  show(room("abc-defg-hij"));
  main->press_notice_action();
  EXPECT_EQ(browser_opens().size(), 1u);
  EXPECT_EQ(navigations(), std::vector<std::string>{});
  EXPECT_TRUE(notice_shown());
}

// Closing suppresses the notice for that room across reloads and other spellings of it. A
// different room shows it again, and so does the same room reached after a non-room page.
TEST_F(MediaNoticeOnTheWindow, ClosedStaysClosedWhileTheWindowRemainsOnThatRoom) {
  show(room("abc-defg-hij"));
  main->close_notice();
  show(room("abc-defg-hij"));  // the room loads again
  EXPECT_FALSE(notice_shown());
  show(ORIGIN + "/meeting/abc-defg-hij");
  EXPECT_FALSE(notice_shown());
  show(room("123-456-789"));
  EXPECT_TRUE(notice_shown());

  main->close_notice();
  show(ORIGIN + "/dashboard");
  show(room("123-456-789"));
  EXPECT_TRUE(notice_shown());
}

TEST_F(MediaNoticeOnTheWindow, NothingWhereTheEngineCarriesCallsOrUntilItAnswers) {
  // With no engine answer, a room shows nothing until the features arrive and the page is shown
  // again.
  runtime->set_engine_features(std::nullopt);
  show(room("abc-defg-hij"));
  EXPECT_FALSE(notice_shown());
  // The backend tells the page on show again once the engine has answered.
  runtime->set_engine_features(WITHOUT_WEBRTC);
  show(room("abc-defg-hij"));
  EXPECT_TRUE(notice_shown());

  // With WebRTC the room shows no notice and the browser is never opened.
  runtime->set_engine_features(WITH_WEBRTC);
  show(room("123-456-789"));
  EXPECT_FALSE(notice_shown());
  EXPECT_EQ(browser_opens(), std::vector<std::string>{});
}

}  // namespace
}  // namespace veq::app
