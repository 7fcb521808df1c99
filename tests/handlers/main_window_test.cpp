/*
 * Checks show_window and show_main_window. Bringing a window forward runs unminimize, show and
 * focus in that order, even when some of them fail. show_main_window acts only on the window
 * labelled main. When that window is on the launcher it also warms the connection to the service
 * origin, and a failed warm-up leaves the other steps unchanged.
 */
#include "main-window/main_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/test_addresses.h"
#include "tests/support/fake_runtime.h"

namespace veq::main_window {
namespace {

using testing::BROUGHT_BACK_TO_THE_LAUNCHER;
using testing::BROUGHT_FORWARD;
using testing::FakeRuntime;
using testing::FakeWindow;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using Op = FakeWindow::Operation;

class MainWindow : public ::testing::Test {
 protected:
  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
};

// Each of the three steps is made to fail in turn, and the recorded operations stay the full
// sequence every time.
TEST_F(MainWindow, ShowWindowRunsEveryStepWhateverFails) {
  for (const auto failing : {Op::unminimize, Op::show, Op::set_focus}) {
    FakeWindow window("main", parse_url(LAUNCHER));
    window.fail(failing, "refused");
    show_window(window);
    EXPECT_EQ(window.operations(), BROUGHT_FORWARD);
  }
}

// With no main window nothing happens to the other window. Once main exists it alone receives the
// launcher sequence, which includes the warm-up.
TEST_F(MainWindow, ShowMainWindowBringsForwardOnlyTheMainWindow) {
  const auto other = runtime->add_window("other", parse_url(LAUNCHER));
  show_main_window(runtime->handle());
  EXPECT_TRUE(other->operations().empty());

  const auto main = runtime->add_window("main", parse_url(LAUNCHER));
  show_main_window(runtime->handle());
  EXPECT_EQ(main->operations(), BROUGHT_BACK_TO_THE_LAUNCHER);
  EXPECT_TRUE(other->operations().empty());
}

// Only launcher addresses warm, a query included. Service pages, about:blank and an unreadable
// address only bring the window forward. Adding main again gives a fresh window each round.
TEST_F(MainWindow, ShowMainWindowWarmsTheServiceConnectionOnlyFromTheLauncher) {
  const struct {
    std::optional<std::string> address;  // none: the address cannot be read
    bool warms;
  } cases[] = {
      {LAUNCHER, true},
      {LAUNCHER + "index.html?x=1", true},
      {ORIGIN + "/meeting/abc-defg-hij", false},
      {ORIGIN + "/", false},
      {"about:blank", false},
      {std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address.value_or("(unreadable)"));
    const auto main = runtime->add_window("main", parse_url(LAUNCHER));
    if (c.address) {
      main->set_current_url(parse_url(*c.address));
    } else {
      main->fail_reading("no address");
    }
    main->fail(Op::warm_connection, "the page is gone");  // a failed warm-up changes nothing
    show_main_window(runtime->handle());
    EXPECT_EQ(main->operations(), c.warms ? BROUGHT_BACK_TO_THE_LAUNCHER : BROUGHT_FORWARD);
    ASSERT_EQ(main->warmed().size(), 0u);  // it failed, so nothing was recorded as warmed
  }
  // With no failure set, the warm-up is recorded once, for the origin root with its trailing
  // slash.
  const auto main = runtime->add_window("main", parse_url(LAUNCHER));
  show_main_window(runtime->handle());
  ASSERT_EQ(main->warmed().size(), 1u);
  EXPECT_EQ(main->warmed()[0].href(), ORIGIN + "/");
}

}  // namespace
}  // namespace veq::main_window
