// What the Qt backend tells of a page's capture, from the engine's grants and the reports of
// the page's capture script, which may arrive late or out of order.
#include <gtest/gtest.h>

#include <vector>

#include "shell-linux/qt/capture_state.h"
#include "tests/support/fake_window.h"

namespace {

using veq::qt::CaptureReport;
using veq::qt::CaptureWord;
using veq::qt::read_capture_word;
using veq::shell::CaptureState;

constexpr CaptureState NONE{};
constexpr CaptureState MICROPHONE{.camera = false, .microphone = true};
constexpr CaptureState BOTH{.camera = true, .microphone = true};

struct Told {
  veq::testing::FakeWindow window{"main", std::nullopt};
  std::vector<CaptureState> states;
  CaptureReport report{window};

  Told() {
    report.set_hook(
        [this](veq::shell::Window&, const CaptureState& now) { states.push_back(now); });
  }
};

CaptureWord word(double document, std::uint64_t sequence, CaptureState holds) {
  return CaptureWord{.document = document, .sequence = sequence, .holds = holds};
}

TEST(CaptureReport, HeldFromTheGrantUntilThePageSaysItsTracksEnded) {
  Told told;
  told.report.page_said(word(100, 1, NONE));
  told.report.page_said(word(100, 2, BOTH));  // a call waiting: not yet granted
  told.report.granted(QWebEnginePage::MediaAudioCapture);
  told.report.page_said(word(100, 3, MICROPHONE));
  told.report.page_said(word(100, 4, NONE));  // the page stopped its tracks
  // The page asks again: its origin was granted the microphone, so its word counts.
  told.report.page_said(word(100, 5, BOTH));
  told.report.page_said(word(100, 6, MICROPHONE));
  EXPECT_EQ(told.states, (std::vector<CaptureState>{MICROPHONE, NONE, MICROPHONE}));
}

TEST(CaptureReport, StaleWordsAreNotTaken) {
  Told told;
  told.report.granted(QWebEnginePage::MediaAudioVideoCapture);
  told.report.page_said(word(100, 3, BOTH));
  told.report.page_said(word(100, 2, NONE));  // older than the last of its document
  told.report.page_said(word(99, 9, NONE));   // of a document before it
  EXPECT_EQ(told.states, (std::vector<CaptureState>{BOTH}));
  // A newer document of the same origin holds nothing until it says so.
  told.report.page_said(word(200, 1, NONE));
  told.report.page_said(word(100, 4, BOTH));
  EXPECT_EQ(told.states, (std::vector<CaptureState>{BOTH, NONE}));
}

TEST(CaptureReport, NothingHeldOrGrantedAfterAReleaseAndNoWordStartsCapture) {
  Told told;
  told.report.page_said(word(100, 1, BOTH));  // never granted
  told.report.granted(QWebEnginePage::MediaVideoCapture);
  told.report.released();  // another origin, or the process ended
  told.report.page_said(word(100, 2, BOTH));
  told.report.granted(QWebEnginePage::Notifications);
  EXPECT_EQ(told.states, (std::vector<CaptureState>{{.camera = true, .microphone = false}, NONE}));
}

TEST(CaptureWords, OnlyTheScriptsOwnFormIsRead) {
  const auto read = read_capture_word(QUrl("veqipc://capture/?t=1734483123456.5&s=7&c=0&m=1"));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->document, 1734483123456.5);
  EXPECT_EQ(read->sequence, 7u);
  EXPECT_EQ(read->holds, MICROPHONE);
  for (const char* refused :
       {"veqipc://capture/", "veqipc://capture/?t=1&s=1&c=0",
        "veqipc://capture/?t=1&s=1&c=0&m=1&m=1", "veqipc://capture/?t=1&s=1&c=2&m=1",
        "veqipc://capture/?t=-1&s=1&c=0&m=1", "veqipc://capture/?t=nan&s=1&c=0&m=1",
        "veqipc://capture/?t=1&s=-1&c=0&m=1", "veqipc://capture/?t=1&s=1&c=0&m=1&x=1",
        "veqipc://capture/?t=1&s=1x&c=0&m=1", "veqipc://capture/?t=1&s=1&c&m=1"}) {
    EXPECT_FALSE(read_capture_word(QUrl(refused))) << refused;
  }
}

}  // namespace
