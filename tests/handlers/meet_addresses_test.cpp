#include "navigation/meet_addresses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/test_addresses.h"

namespace veq::navigation {
namespace {

using testing::kHost;
using testing::kOrigin;
using testing::parse_url;
using testing::room;

std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return text;
}

struct RoomCase {
  std::string input;
  std::optional<std::string> expected;
};

TEST(RoomUrl, BuildsRoomAddressesFromCodesAndLinks) {
  const std::string link = kOrigin + "/meeting/abc-defg-hij";
  const std::string abc = room("abc-defg-hij");
  const std::vector<RoomCase> cases = {
      {"abc-defg-hij", abc},
      {" \t abc-defg-hij\r\n", abc},
      {"\u00A0abc-defg-hij\u3000", abc},
      {"\u2028\u0085abc-defg-hij\u2029\u200A", abc},
      {"\u1680\u202F\u2000abc-defg-hij\u205F\x0B\x0C", abc},
      {"ABC-Defg-hij", room("ABC-Defg-hij")},
      {"123456789", room("123-456-789")},
      {" 123456789 ", room("123-456-789")},
      {"12345678", room("12345678")},
      {"1234567890", room("1234567890")},
      {"123-456-789", room("123-456-789")},
      {"abc_defg", room("abc_defg")},
      {"a1-", room("a1-")},
      {std::string(128, 'a'), room(std::string(128, 'a'))},
      {link, abc},
      {"  " + link + "\u00A0", abc},
      {link + "/", abc},
      {link + "///", abc},
      {link + "?join=1", abc},
      {link + "?client=web&join=0&x=1", abc},
      {link + "#top", abc},
      {link + "?HOST=elsewhere", abc},
      {kOrigin + "/meeting/123456789", room("123456789")},
      {"https://" + kHost + ":443/meeting/abc-defg-hij", abc},
      {"HTTPS://" + upper(kHost) + "/meeting/abc-defg-hij", abc},
      // The path as the service reads it: escapes of letters, digits, "-" and "_" are those.
      {kOrigin + "/%6Deeting/abc-defg-hij", abc},
      {kOrigin + "/meeting/abc%2Ddefg", room("abc-defg")},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    const auto result = room_url(input);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->href(), *expected);
  }
}

TEST(RoomUrl, RejectsTextThatIsNoCodeAndNoRoomLinkOfTheService) {
  const std::string link = kOrigin + "/meeting/abc-defg-hij";
  const std::vector<std::string> inputs = {
      "",
      "   ",
      "\u00A0\u3000",
      "ab",
      std::string(129, 'a'),
      "-abc",
      "_abc",
      "abc def",
      "abc.def",
      "abc\u00E9def",
      "\u200Babc-defg-hij",  // zero width space has no White_Space property
      "abc-defg-hij\u180E",  // nor has the Mongolian vowel separator, since Unicode 6.3
      "\xE3\x80"
      "abc-defg-hij",  // a cut sequence is kept, and fails the code check
      "abc-defg-hij\xFF",
      link + "?host=meet.example",
      link + "?host",
      link + "?host=",
      link + "?a=1&host=x&b=2",
      link + "?ho%73t=x",
      link + "/extra",
      kOrigin + "/meeting/",
      kOrigin + "/meeting",
      kOrigin + "/Meeting/abc-defg-hij",
      kOrigin + "/meeting/abc%20defg",
      kOrigin + "/meeting/abc%2Fdefg",
      kOrigin + "/meeting%2Fabc-defg-hij",
      kOrigin + "/%4Deeting/abc-defg-hij",
      kOrigin + "/dashboard",
      "http://" + kHost + "/meeting/abc-defg-hij",
      "https://" + kHost + ":8443/meeting/abc-defg-hij",
      "https://user@" + kHost + "/meeting/abc-defg-hij",
      "https://user:secret@" + kHost + "/meeting/abc-defg-hij",
      "https://:secret@" + kHost + "/meeting/abc-defg-hij",
      "https://meet.example.com/meeting/abc-defg-hij",
      kHost + "/meeting/abc-defg-hij",
      "abc:defg",
      "veqmeet://meeting/abc-defg-hij",
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(room_url(input).has_value());
  }
}

TEST(IsAllowedMeetUrl, AcceptsOnlyTheServiceOverHttpsWithoutPortOrUser) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {kOrigin, true},
      {kOrigin + "/", true},
      {kOrigin + "/any/path?q=1#fragment", true},
      {"https://" + upper(kHost) + "/", true},
      {"https://" + kHost + ":443/", true},
      {"http://" + kHost + "/", false},
      {"https://" + kHost + ":8443/", false},
      {"https://user@" + kHost + "/", false},
      {"https://:secret@" + kHost + "/", false},
      {"https://evil" + kHost + "/", false},
      {"https://evil." + kHost + "/", false},
      {"https://" + kHost + ".evil.example/", false},
      {"https://" + kHost + "./", false},
      {"veqapp://localhost/", false},
      {"about:blank", false},
      {"veqmeet://meeting/abc-defg-hij", false},
  };
  for (const auto& [address, allowed] : cases) {
    SCOPED_TRACE(address);
    EXPECT_EQ(is_allowed_meet_url(parse_url(address)), allowed);
  }
}

TEST(DesktopUrl, AppendsThePageNameToTheDesktopPath) {
  EXPECT_EQ(desktop_url("connect").href(), kOrigin + "/desktop/connect");
  EXPECT_EQ(desktop_url("finish").href(), kOrigin + "/desktop/finish");
}

}  // namespace
}  // namespace veq::navigation
