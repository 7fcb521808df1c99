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
using testing::kLauncher;
using testing::kOrigin;
using testing::parse_url;
using testing::room;

const std::string kNetwork = "Xizmatga ulanib bo‘lmadi. Internet aloqasini tekshiring.";
const std::string kRetry = "Qayta urinish";

class LoadFailureOnTheWindow : public testing::MainWindowTest {
 protected:
  // A load of target failed while the window had committed page.
  void fail(const std::string& target, LoadError error, const std::string& page) {
    recipe().load_failed_hook(
        *main,
        shell::LoadFailure{.target = parse_url(target), .error = error, .page = parse_url(page)});
  }
};

TEST_F(LoadFailureOnTheWindow, SaysWhatWentWrongInUzbekAndNothingForALoadStoppedOnPurpose) {
  const std::vector<std::pair<LoadError, std::optional<std::string>>> cases = {
      {LoadError::cancelled, std::nullopt},
      {LoadError::name_not_resolved, kNetwork},
      {LoadError::connection_failed, kNetwork},
      {LoadError::timed_out, "Xizmat o‘z vaqtida javob bermadi."},
      {LoadError::certificate_refused, "Xizmatning xavfsiz ulanishini tekshirib bo‘lmadi."},
      {LoadError::other, "Xizmat sahifasini ochib bo‘lmadi."},
  };
  for (const auto& [error, text] : cases) {
    SCOPED_TRACE(static_cast<int>(error));
    ASSERT_TRUE(main->hide_notice());
    fail(room("abc-defg-hij"), error, kLauncher);
    EXPECT_EQ(notice_text(), text);
    if (text) {
      EXPECT_EQ(main->notice()->action_label, kRetry);
    }
  }
  // From the launcher the launcher stays as it is: nothing is loaded.
  EXPECT_EQ(navigations(), std::vector<std::string>{});
}

TEST_F(LoadFailureOnTheWindow, FromAServicePageTheWindowGoesBackToTheLauncher) {
  show(room("abc-defg-hij"));
  fail(kOrigin + "/dashboard", LoadError::connection_failed, room("abc-defg-hij"));
  EXPECT_EQ(navigations(), std::vector<std::string>{kLauncher});
  EXPECT_EQ(notice_text(), kNetwork);
  // The launcher's commit keeps the problem on show, in place of the room's own notice.
  show(kLauncher);
  EXPECT_EQ(notice_text(), kNetwork);
}

TEST_F(LoadFailureOnTheWindow, OnlyPagesOfTheServiceAreMentioned) {
  for (const std::string& target : {std::string("https://foreign.example/"), kLauncher,
                                    "http://" + testing::kHost + "/dashboard"}) {
    fail(target, LoadError::connection_failed, kLauncher);
    EXPECT_EQ(notice_text(), std::nullopt) << target;
  }
  EXPECT_EQ(navigations(), std::vector<std::string>{});
}

TEST_F(LoadFailureOnTheWindow, RetryLoadsTheSameAddressAndTheNoticeGoesWhenItShows) {
  const std::string target = room("abc-defg-hij");
  fail(target, LoadError::timed_out, kLauncher);
  main->press_notice_action();
  EXPECT_EQ(navigations(), std::vector<std::string>{target});
  EXPECT_EQ(notice_text(), std::nullopt);

  // Failed again, and then the service is back: the room's own notice takes the place.
  fail(target, LoadError::timed_out, kLauncher);
  show(target);
  EXPECT_EQ(notice_text(), "Bu kompyuterda video aloqa ilova ichida ishlamaydi.");
}

TEST_F(LoadFailureOnTheWindow, ClosedTheNoticeStaysClosed) {
  fail(room("abc-defg-hij"), LoadError::name_not_resolved, kLauncher);
  main->close_notice();
  show(kLauncher);
  EXPECT_EQ(notice_text(), std::nullopt);
  EXPECT_EQ(navigations(), std::vector<std::string>{});
}

}  // namespace
}  // namespace veq::app
