/*
 * Checks the load-failed hook that the setup registers for the main window. When a service page
 * fails to load, the hook puts a notice with a retry action on the window. When the failure comes
 * while a service page is committed, it also navigates back to the launcher. MainWindowTest
 * supplies the window, its recipe and the show helper, and fail hands the hook a LoadFailure as
 * the backend would.
 */
#include "app/load_failure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/main_window_fixture.h"
#include "tests/handlers/test_addresses.h"

namespace veq::app {
namespace {

using shell::LoadError;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;

// Name-resolution and connection failures share this one text.
const std::string NETWORK = "Xizmatga ulanib bo‘lmadi. Internet aloqasini tekshiring.";
const std::string RETRY = "Qayta urinish";

class LoadFailureOnTheWindow : public testing::MainWindowTest {
 protected:
  // A load of target failed while the window had committed page.
  void fail(const std::string& target, LoadError error, const std::string& page) {
    // target is what failed to load and page is what the window had committed at the time; both go
    // into the LoadFailure.
    recipe().load_failed_hook(
        *main,
        shell::LoadFailure{.target = parse_url(target), .error = error, .page = parse_url(page)});
  }
};

// A cancelled load shows no notice, and every other error shows its own text with the retry label.
// hide_notice is asserted first so each case starts with no notice on show.
TEST_F(LoadFailureOnTheWindow, SaysWhatWentWrongInUzbekAndNothingForALoadStoppedOnPurpose) {
  const std::vector<std::pair<LoadError, std::optional<std::string>>> cases = {
      {LoadError::cancelled, std::nullopt},
      {LoadError::name_not_resolved, NETWORK},
      {LoadError::connection_failed, NETWORK},
      {LoadError::timed_out, "Xizmat o‘z vaqtida javob bermadi."},
      {LoadError::certificate_refused, "Xizmatning xavfsiz ulanishini tekshirib bo‘lmadi."},
      {LoadError::other, "Xizmat sahifasini ochib bo‘lmadi."},
  };
  for (const auto& [error, text] : cases) {
    SCOPED_TRACE(static_cast<int>(error));
    ASSERT_TRUE(main->hide_notice());
    fail(room("abc-defg-hij"), error, LAUNCHER);
    EXPECT_EQ(notice_text(), text);
    if (text) {
      EXPECT_EQ(main->notice()->action_label, RETRY);
    }
  }
  // From the launcher the launcher stays as it is: nothing is loaded.
  EXPECT_EQ(navigations(), std::vector<std::string>{});
}

// The committed page is a room, so the hook sends the window to the launcher. The notice then
// survives the launcher's own page_shown.
TEST_F(LoadFailureOnTheWindow, FromAServicePageTheWindowGoesBackToTheLauncher) {
  show(room("abc-defg-hij"));
  fail(ORIGIN + "/dashboard", LoadError::connection_failed, room("abc-defg-hij"));
  EXPECT_EQ(navigations(), std::vector<std::string>{LAUNCHER});
  EXPECT_EQ(notice_text(), NETWORK);
  // The launcher's commit keeps the problem on show, in place of the room's own notice.
  show(LAUNCHER);
  EXPECT_EQ(notice_text(), NETWORK);
}

// Foreign sites, the launcher itself and plain http on the service host are not service pages, so
// they get no notice and no navigation.
TEST_F(LoadFailureOnTheWindow, OnlyPagesOfTheServiceAreMentioned) {
  for (const std::string& target : {std::string("https://foreign.example/"), LAUNCHER,
                                    "http://" + testing::HOST + "/dashboard"}) {
    fail(target, LoadError::connection_failed, LAUNCHER);
    EXPECT_EQ(notice_text(), std::nullopt) << target;
  }
  EXPECT_EQ(navigations(), std::vector<std::string>{});
}

// Retry navigates to the very target that failed and clears the notice. After a second failure,
// showing the room replaces the load notice with the room's own notice.
TEST_F(LoadFailureOnTheWindow, RetryLoadsTheSameAddressAndTheNoticeGoesWhenItShows) {
  const std::string target = room("abc-defg-hij");
  fail(target, LoadError::timed_out, LAUNCHER);
  main->press_notice_action();
  EXPECT_EQ(navigations(), std::vector<std::string>{target});
  EXPECT_EQ(notice_text(), std::nullopt);

  // Failed again, and then the service is back: the room's own notice takes the place.
  fail(target, LoadError::timed_out, LAUNCHER);
  show(target);
  EXPECT_EQ(notice_text(), "Bu kompyuterda video aloqa ilova ichida ishlamaydi.");
}

// A closed notice is remembered, so a later launcher commit does not bring it back.
TEST_F(LoadFailureOnTheWindow, ClosedTheNoticeStaysClosed) {
  fail(room("abc-defg-hij"), LoadError::name_not_resolved, LAUNCHER);
  main->close_notice();
  show(LAUNCHER);
  EXPECT_EQ(notice_text(), std::nullopt);
  EXPECT_EQ(navigations(), std::vector<std::string>{});
}

}  // namespace
}  // namespace veq::app
