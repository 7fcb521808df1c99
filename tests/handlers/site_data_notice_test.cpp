/*
 * Checks that site_data_notice turns a refused folder into a notice with text but no action, and
 * that the main window built by MainWindowTest with that folder refused shows this note whenever
 * neither the page nor a load problem has a notice of its own. The steps run in order on one
 * window: show() changes the page, load_failed_hook raises a problem, and close_notice() or
 * press_notice_action() answers it. Closing the note itself hides it for the rest of the run.
 */
#include "app/site_data_notice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/main_window_fixture.h"
#include "tests/handlers/test_addresses.h"

namespace veq::app {
namespace {

using testing::LAUNCHER;
using testing::ORIGIN;
using testing::room;

const std::string FOLDER = "/home/ali/.local/share/uz.veq.MeetDesktop";
const std::string NOT_KEPT =
    "Sayt ma’lumotlari saqlanmaydi: " + FOLDER + " papkasini faqat sizniki qilib bo‘lmadi.";
const std::string MEDIA = "Bu kompyuterda video aloqa ilova ichida ishlamaydi.";

TEST(SiteDataNotice, NamesTheRefusedFolderAndOffersNoAction) {
  // Empty input gives no notice at all, which is why a window whose folder was kept starts bare in
  // the last test.
  EXPECT_EQ(site_data_notice({}), std::nullopt);
  const auto notice = site_data_notice({.refused_folder = FOLDER});
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->text, NOT_KEPT);
  EXPECT_EQ(notice->action_label, "");
  EXPECT_FALSE(notice->on_action);
}

class WindowWithSiteDataNotKept : public testing::MainWindowTest {
 protected:
  // The fixture starts the window with the same refused_folder field that site_data_notice reads
  // in the first test.
  WindowWithSiteDataNotKept() : MainWindowTest({.refused_folder = FOLDER}) {}
};

TEST_F(WindowWithSiteDataNotKept, TheNoteShowsWheneverNothingElseIsDueUntilItIsClosed) {
  // From the start, and on pages without a notice of their own.
  EXPECT_EQ(notice_text(), NOT_KEPT);
  show(LAUNCHER);
  EXPECT_EQ(notice_text(), NOT_KEPT);
  // A room's own notice wins while the room is on show.
  show(room("abc-defg-hij"));
  EXPECT_EQ(notice_text(), MEDIA);
  show(ORIGIN + "/dashboard");
  EXPECT_EQ(notice_text(), NOT_KEPT);

  // A problem wins too, and the note comes back once it is closed or answered.
  recipe().load_failed_hook(*main, shell::LoadFailure{.target = testing::parse_url(room("a-b")),
                                                      .error = shell::LoadError::timed_out,
                                                      .page = testing::parse_url(LAUNCHER)});
  EXPECT_EQ(notice_text(), "Xizmat o‘z vaqtida javob bermadi.");
  // Closing the problem notice clears only the problem, so the site data note reappears rather
  // than being dismissed.
  main->close_notice();
  EXPECT_EQ(notice_text(), NOT_KEPT);
  recipe().load_failed_hook(*main, shell::LoadFailure{.target = testing::parse_url(room("a-b")),
                                                      .error = shell::LoadError::timed_out,
                                                      .page = testing::parse_url(LAUNCHER)});
  // The action on a timed-out load goes back to the failed target, room("a-b"), as navigations()
  // shows, and it also clears the problem.
  main->press_notice_action();
  EXPECT_EQ(notice_text(), NOT_KEPT);
  EXPECT_EQ(navigations(), std::vector<std::string>{room("a-b")});

  // Closed, it is gone for the run.
  main->close_notice();
  EXPECT_EQ(notice_text(), std::nullopt);
  show(LAUNCHER);
  show(ORIGIN + "/dashboard");
  EXPECT_EQ(notice_text(), std::nullopt);
}

using WindowWithSiteDataKept = testing::MainWindowTest;

// The fixture's default start-up has no refused folder, so no page shown here brings up the note.
TEST_F(WindowWithSiteDataKept, StartsWithoutANotice) {
  EXPECT_EQ(notice_text(), std::nullopt);
  show(LAUNCHER);
  EXPECT_EQ(notice_text(), std::nullopt);
}

}  // namespace
}  // namespace veq::app
