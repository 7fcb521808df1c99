#include "app/announce_command.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/test_addresses.h"
#include "tests/support/fake_runtime.h"

namespace veq::app {
namespace {

using testing::FakeRuntime;
using testing::FakeWindow;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;

const std::string NOT_PERMITTED = "Ruxsat berilmagan";
const std::string MESSAGE = "Uchrashuv kodi yoki Meet havolasini tekshiring.";

std::optional<std::string> failure_of(shell::Window& caller, std::string_view text) {
  const auto status = announce(caller, text);
  if (status) return std::nullopt;
  return status.error().message;
}

TEST(Announce, SpeaksTheLaunchersTextInTheMainWindow) {
  auto runtime = std::make_shared<FakeRuntime>();
  auto main = runtime->add_window("main", parse_url(LAUNCHER));
  EXPECT_EQ(failure_of(*main, MESSAGE), std::nullopt);
  EXPECT_EQ(main->announced(), std::vector<std::string>{MESSAGE});
}

TEST(Announce, RefusesOtherWindowsServicePagesAndEmptyTexts) {
  auto runtime = std::make_shared<FakeRuntime>();
  auto other = runtime->add_window("other", parse_url(LAUNCHER));
  auto main = runtime->add_window("main", parse_url(ORIGIN + "/meeting/abc-defg-hij"));
  EXPECT_EQ(failure_of(*other, MESSAGE), NOT_PERMITTED);
  EXPECT_EQ(failure_of(*main, MESSAGE), NOT_PERMITTED);
  main->set_current_url(parse_url(LAUNCHER));
  EXPECT_TRUE(failure_of(*main, "").has_value());
  main->fail_reading("the web view is gone");
  EXPECT_EQ(failure_of(*main, MESSAGE), "the web view is gone");
  EXPECT_TRUE(other->announced().empty());
  EXPECT_TRUE(main->announced().empty());
}

TEST(Announce, IsOfferedToTheBridgeWithItsOneTextArgument) {
  const auto command = announce_command();
  EXPECT_EQ(command.name, "announce");
  EXPECT_EQ(command.text_arguments, std::vector<std::string>{"text"});
  auto runtime = std::make_shared<FakeRuntime>();
  auto main = runtime->add_window("main", parse_url(LAUNCHER));
  EXPECT_TRUE(command.run(runtime->handle(), *main, {MESSAGE}));
  EXPECT_EQ(main->announced(), std::vector<std::string>{MESSAGE});
}

}  // namespace
}  // namespace veq::app
