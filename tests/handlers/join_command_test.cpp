/*
 * Checks open_meet, the bridge command the launcher page calls with an action and a value. join
 * navigates the main window to a room, browser hands a room URL to the system browser or starts
 * the desktop sign-in, and account opens the dashboard. The OpenMeet fixture reduces each call to
 * its failure message, if any, and to the navigations and browser opens it caused. Callers other
 * than main on a non-service page are refused before the action is read, and window and browser
 * errors come back as messages. open_meet_command wraps the function for the bridge.
 */
#include "navigation/join_command.h"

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
using testing::HOST;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;

// Expected user-facing messages, compared byte for byte; the last one spells some bytes as
// escapes.
const std::string NOT_PERMITTED = "Ruxsat berilmagan";
const std::string BAD_CODE_OR_LINK = "Uchrashuv kodi yoki Meet havolasini tekshiring.";
const std::string BAD_CODE = "Uchrashuv kodini tekshiring.";
const std::string UNKNOWN_ACTION = "Noma\xE2\x80\x99lum amal";

class OpenMeet : public ::testing::Test {
 protected:
  std::shared_ptr<FakeRuntime> runtime = std::make_shared<FakeRuntime>();
  std::shared_ptr<FakeWindow> main = runtime->add_window("main", parse_url(LAUNCHER));

  // Returns nullopt on success and the error's message otherwise, so each expectation reads as one
  // optional string.
  std::optional<std::string> failure_of(shell::Window& caller, std::string_view action,
                                        std::string_view value) {
    const auto status = open_meet(runtime->handle(), caller, action, value);
    if (status) return std::nullopt;
    return status.error().message;
  }

  std::vector<std::string> navigations() const { return testing::hrefs(main->navigations()); }
  std::vector<std::string> browser_opens() const {
    return testing::hrefs(runtime->browser_opens());
  }
};

struct ActionCase {
  std::string action;
  std::string value;
  std::optional<std::string> failure;
  std::vector<std::string> navigations;
  std::vector<std::string> browser_opens;
};

// join takes a dashed code, nine digits, or a service room link whose query and fragment are
// dropped. It fails with the code-or-link message on empty or blank input and on a link carrying a
// host parameter. browser with no value starts the sign-in in the window. With a code or link it
// opens the room in the system browser with join=1 in place of the link's query, and on blank or
// short input it fails with the code-only message. account ignores its value, and action names are
// case-sensitive.
TEST_F(OpenMeet, AnswersEachActionFromTheLauncher) {
  const std::string link = ORIGIN + "/meeting/abc-defg-hij";
  const std::vector<ActionCase> cases = {
      {"join", "abc-defg-hij", std::nullopt, {room("abc-defg-hij")}, {}},
      {"join", "123456789", std::nullopt, {room("123-456-789")}, {}},
      {"join", link + "?client=web&join=0#x", std::nullopt, {room("abc-defg-hij")}, {}},
      {"join", "", BAD_CODE_OR_LINK, {}, {}},
      {"join", " \t ", BAD_CODE_OR_LINK, {}, {}},
      {"join", link + "?host=meet.example", BAD_CODE_OR_LINK, {}, {}},
      {"browser", "", std::nullopt, {ORIGIN + "/desktop/connect"}, {}},
      {"browser", "  ", BAD_CODE, {}, {}},
      {"browser", "ab", BAD_CODE, {}, {}},
      {"browser", "123456789", std::nullopt, {}, {ORIGIN + "/meeting/123-456-789?join=1"}},
      {"browser", link + "?client=desktop&x=1", std::nullopt, {}, {link + "?join=1"}},
      {"account", "abc-defg-hij", std::nullopt, {ORIGIN + "/dashboard"}, {}},
      {"Join", "abc-defg-hij", UNKNOWN_ACTION, {}, {}},
      {"JOIN", "abc-defg-hij", UNKNOWN_ACTION, {}, {}},
      {"", "", UNKNOWN_ACTION, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action + " " + c.value);
    // A fresh runtime for each case keeps the navigation and browser-open records to that case
    // alone.
    runtime = std::make_shared<FakeRuntime>();
    main = runtime->add_window("main", parse_url(LAUNCHER));
    EXPECT_EQ(failure_of(*main, c.action, c.value), c.failure);
    EXPECT_EQ(navigations(), c.navigations);
    EXPECT_EQ(browser_opens(), c.browser_opens);
  }
}

// Any window other than main, and main on a service page, gets the not-permitted message for every
// action, even an unknown one. The service pages include one with an explicit :443, which counts
// as the service origin. Nothing is navigated or opened in any of these calls.
TEST_F(OpenMeet, RefusesOtherWindowsAndServicePagesBeforeLookingAtTheAction) {
  const auto other = runtime->add_window("other", parse_url(LAUNCHER));
  for (const std::string action : {"join", "account", "browser", "nope"}) {
    SCOPED_TRACE(action);
    EXPECT_EQ(failure_of(*other, action, "abc-defg-hij"), NOT_PERMITTED);
  }
  for (const std::string& page : {ORIGIN + "/meeting/abc-defg-hij", ORIGIN + "/dashboard",
                                  "https://" + HOST + ":443/desktop/connect"}) {
    main->set_current_url(parse_url(page));
    for (const std::string action : {"join", "account", "browser", "nope"}) {
      SCOPED_TRACE(page + " " + action);
      EXPECT_EQ(failure_of(*main, action, ""), NOT_PERMITTED);
    }
  }
  EXPECT_TRUE(main->navigations().empty());
  EXPECT_TRUE(other->navigations().empty());
  EXPECT_TRUE(runtime->browser_opens().empty());
}

// Plain http or another port on the service host do not count as service pages, so main may still
// run actions there.
TEST_F(OpenMeet, WorksOnPagesThatOnlyLookLikeTheService) {
  for (const std::string& page : {"http://" + HOST + "/meeting/x", "https://" + HOST + ":8443/"}) {
    SCOPED_TRACE(page);
    main->set_current_url(parse_url(page));
    EXPECT_EQ(failure_of(*main, "account", ""), std::nullopt);
  }
}

// A failed navigation returns the window's own message. When the address cannot be read, the read
// error is returned and no navigation is attempted.
TEST_F(OpenMeet, PassesOnTheWindowSystemsErrors) {
  main->fail(FakeWindow::Operation::navigate, "navigation could not be posted");
  EXPECT_EQ(failure_of(*main, "join", "abc-defg-hij"), "navigation could not be posted");

  main->fail_reading("the web view is gone");
  EXPECT_EQ(failure_of(*main, "account", ""), "the web view is gone");
  EXPECT_TRUE(main->navigations().empty());
}

// The open attempt is still recorded, but its failure is reported with a fixed message rather than
// the runtime's text.
TEST_F(OpenMeet, ReportsABrowserThatDidNotOpen) {
  runtime->fail_browser("no URL opener");
  EXPECT_EQ(failure_of(*main, "browser", "123456789"), "Brauzer ochilmadi.");
  EXPECT_EQ(browser_opens(), std::vector<std::string>{ORIGIN + "/meeting/123-456-789?join=1"});
  EXPECT_TRUE(main->navigations().empty());
}

// The bridge binds the two text arguments by position, action then value, and run is truthy when
// the call succeeds.
TEST_F(OpenMeet, IsOfferedToTheBridgeWithItsTwoTextArguments) {
  const auto command = open_meet_command();
  EXPECT_EQ(command.name, "open_meet");
  EXPECT_EQ(command.text_arguments, (std::vector<std::string>{"action", "value"}));
  ASSERT_TRUE(command.run);
  EXPECT_TRUE(command.run(runtime->handle(), *main, {"join", "abc-defg-hij"}));
  EXPECT_EQ(navigations(), std::vector<std::string>{room("abc-defg-hij")});
}

}  // namespace
}  // namespace veq::navigation
