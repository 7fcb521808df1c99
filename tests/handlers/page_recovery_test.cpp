#include "app/page_recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/main_window_fixture.h"
#include "tests/handlers/test_addresses.h"

namespace veq::app {
namespace {

using testing::FakeWindow;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;
using namespace std::chrono_literals;

const std::string LOST = "Sahifa kutilmaganda yopildi.";

std::optional<url::Url> page(const std::string& address) { return parse_url(address); }

// The recovery on the main window, with the time of each fault given.
class PageRecoveryOnTheWindow : public testing::MainWindowTest {
 protected:
  void lose(std::optional<url::Url> shown, std::optional<url::Url> loading = std::nullopt,
            std::chrono::seconds after = 1s) {
    now += after;
    recovery->page_lost(*main, shell::PageLost{.shown = shown, .loading = loading}, now);
  }

  // What the window was asked to load since the last call: "reload", or the address.
  std::vector<std::string> loads() {
    std::vector<std::string> done;
    std::size_t navigation = 0;
    for (const auto operation : main->operations()) {
      if (operation == FakeWindow::Operation::reload) done.emplace_back("reload");
      if (operation == FakeWindow::Operation::navigate) {
        done.push_back(main->navigations().at(navigation++).href());
      }
    }
    std::vector<std::string> fresh(done.begin() + static_cast<std::ptrdiff_t>(seen_), done.end());
    seen_ = done.size();
    return fresh;
  }

  std::shared_ptr<WindowNotices> notices = std::make_shared<WindowNotices>(runtime->handle());
  std::shared_ptr<PageRecovery> recovery =
      std::make_shared<PageRecovery>(runtime->handle(), notices);
  PageRecovery::Clock::time_point now{};

 private:
  std::size_t seen_ = 0;
};

TEST_F(PageRecoveryOnTheWindow, TheFirstFaultShowsAgainWhatTheWindowShowed) {
  struct Case {
    std::optional<url::Url> shown, loading;
    std::vector<std::string> loads;
  };
  const std::vector<Case> cases = {
      {page(LAUNCHER), std::nullopt, {"reload"}},
      {page(room("abc-defg-hij")), std::nullopt, {"reload"}},
      // A join on its way from the launcher is loaded anew: it never reached the history.
      {page(LAUNCHER), page(room("abc-defg-hij")), {room("abc-defg-hij")}},
      // A way back to the launcher asked for on a room whose process never let it start.
      {page(room("abc-defg-hij")), page(LAUNCHER), {LAUNCHER}},
      {std::nullopt, std::nullopt, {LAUNCHER}},
      {page("https://foreign.example/"), std::nullopt, {LAUNCHER}},
  };
  for (const auto& c : cases) {
    lose(c.shown, c.loading, 60s);  // each the first of a run
    EXPECT_EQ(loads(), c.loads);
    EXPECT_EQ(notice_text(), std::nullopt);
  }
}

TEST_F(PageRecoveryOnTheWindow, APageThatKeepsDyingEndsOnTheLauncherWithANoticeAndNoLoop) {
  const std::string lost = room("abc-defg-hij");
  lose(page(lost));
  EXPECT_EQ(loads(), std::vector<std::string>{"reload"});
  lose(page(lost), std::nullopt, 29s);
  EXPECT_EQ(loads(), std::vector<std::string>{LAUNCHER});
  EXPECT_EQ(notice_text(), LOST);
  EXPECT_EQ(main->notice()->action_label, "Qayta yuklash");
  // The launcher dies too: shown once more, then no more loads, the notice stays.
  lose(page(LAUNCHER));
  EXPECT_EQ(loads(), std::vector<std::string>{LAUNCHER});
  for (int i = 0; i < 5; ++i) lose(page(LAUNCHER));
  EXPECT_EQ(loads(), std::vector<std::string>{});
  EXPECT_EQ(notice_text(), LOST);

  // Its button loads the lost room, and starts over: the room's next fault loads it again.
  main->press_notice_action();
  EXPECT_EQ(loads(), std::vector<std::string>{lost});
  EXPECT_EQ(notice_text(), std::nullopt);
  lose(page(lost));
  EXPECT_EQ(loads(), std::vector<std::string>{"reload"});
}

TEST_F(PageRecoveryOnTheWindow, FaultsFarApartAreEachAFirst) {
  for (int i = 0; i < 4; ++i) lose(page(room("abc-defg-hij")), std::nullopt, 30s);
  EXPECT_EQ(loads(), std::vector<std::string>(4, "reload"));
  EXPECT_EQ(notice_text(), std::nullopt);
}

TEST_F(PageRecoveryOnTheWindow, TheLauncherDyingTwiceOffersTheLauncher) {
  lose(page(LAUNCHER));
  lose(page(LAUNCHER));
  EXPECT_EQ(loads(), (std::vector<std::string>{"reload", LAUNCHER}));
  main->press_notice_action();
  EXPECT_EQ(loads(), std::vector<std::string>{LAUNCHER});
}

TEST_F(PageRecoveryOnTheWindow, TheSetupHandsFaultsToTheRecovery) {
  show(ORIGIN + "/dashboard");
  recipe().page_lost_hook(*main,
                          shell::PageLost{.shown = page(ORIGIN + "/dashboard"), .loading = {}});
  recipe().page_lost_hook(*main,
                          shell::PageLost{.shown = page(ORIGIN + "/dashboard"), .loading = {}});
  EXPECT_EQ(loads(), (std::vector<std::string>{"reload", LAUNCHER}));
  // The launcher's commit keeps the notice.
  show(LAUNCHER);
  EXPECT_EQ(notice_text(), LOST);
}

TEST_F(PageRecoveryOnTheWindow, APageThatDoesNotAnswerIsEndedAndItsEndRecovered) {
  EXPECT_EQ(recipe().unresponsive_after, UNANSWERED_PAGE_LIMIT);
  recipe().page_unresponsive_hook(*main);
  EXPECT_EQ(main->operations(),
            std::vector<FakeWindow::Operation>{FakeWindow::Operation::end_page_process});
}

}  // namespace
}  // namespace veq::app
