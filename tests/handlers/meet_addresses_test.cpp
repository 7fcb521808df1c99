/*
 * Tests the address helpers. room_url turns a typed code or a pasted link into the service's room
 * address, or rejects the input. is_allowed_meet_url gates whole addresses by origin, and
 * desktop_url builds pages under /desktop/. Expected values are built from the shared test
 * constants and compared as href() strings.
 */
#include "navigation/meet_addresses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/test_addresses.h"

namespace veq::navigation {
namespace {

using testing::HOST;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;

// Folds only ASCII a-z, so the result does not depend on locale and any other bytes pass through
// unchanged.
std::string upper(std::string text) {
  std::ranges::transform(text, text.begin(), [](char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  });
  return text;
}

// Every accepting case fills expected; the loop dereferences it without checking.
struct RoomCase {
  std::string input;
  std::optional<std::string> expected;
};

// Unicode whitespace of many kinds is trimmed from both ends. Nine bare digits are grouped, so
// 123456789 becomes 123-456-789, while 8 or 10 digits stay as typed. A digit code inside a link is
// kept ungrouped. Links lose their query, fragment and trailing slashes, and codes up to 128
// characters pass.
TEST(RoomUrl, BuildsRoomAddressesFromCodesAndLinks) {
  const std::string link = ORIGIN + "/meeting/abc-defg-hij";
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
      {ORIGIN + "/meeting/123456789", room("123456789")},
      {"https://" + HOST + ":443/meeting/abc-defg-hij", abc},
      {"HTTPS://" + upper(HOST) + "/meeting/abc-defg-hij", abc},
      // The path as the service reads it: escapes of letters, digits, "-" and "_" are those.
      {ORIGIN + "/%6Deeting/abc-defg-hij", abc},
      {ORIGIN + "/meeting/abc%2Ddefg", room("abc-defg")},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(input);
    const auto result = room_url(input);
    // ASSERT returns from the whole test function, so the first rejected input hides any failures
    // in the remaining cases.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->href(), *expected);
  }
}

// "ab" fails while "a1-" passes, so codes need at least three characters, and a code may not start
// with '-' or '_'. A host query parameter in any form rejects a link, even an escaped one. Unlike
// the browser check, the path word must be lowercase: %6D is accepted but %4D and "Meeting" are
// not. Other schemes, ports, user info and hosts are refused.
TEST(RoomUrl, RejectsTextThatIsNoCodeAndNoRoomLinkOfTheService) {
  const std::string link = ORIGIN + "/meeting/abc-defg-hij";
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
      ORIGIN + "/meeting/",
      ORIGIN + "/meeting",
      ORIGIN + "/Meeting/abc-defg-hij",
      ORIGIN + "/meeting/abc%20defg",
      ORIGIN + "/meeting/abc%2Fdefg",
      ORIGIN + "/meeting%2Fabc-defg-hij",
      ORIGIN + "/%4Deeting/abc-defg-hij",
      ORIGIN + "/dashboard",
      "http://" + HOST + "/meeting/abc-defg-hij",
      "https://" + HOST + ":8443/meeting/abc-defg-hij",
      "https://user@" + HOST + "/meeting/abc-defg-hij",
      "https://user:secret@" + HOST + "/meeting/abc-defg-hij",
      "https://:secret@" + HOST + "/meeting/abc-defg-hij",
      "https://meet.example.com/meeting/abc-defg-hij",
      HOST + "/meeting/abc-defg-hij",
      "abc:defg",
      "veqmeet://meeting/abc-defg-hij",
  };
  for (const auto& input : inputs) {
    SCOPED_TRACE(input);
    EXPECT_FALSE(room_url(input).has_value());
  }
}

// Port 443 counts as no port, and the host is compared without case. A trailing dot, a subdomain,
// or extra text before or after the host fails.
TEST(IsAllowedMeetUrl, AcceptsOnlyTheServiceOverHttpsWithoutPortOrUser) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {ORIGIN, true},
      {ORIGIN + "/", true},
      {ORIGIN + "/any/path?q=1#fragment", true},
      {"https://" + upper(HOST) + "/", true},
      {"https://" + HOST + ":443/", true},
      {"http://" + HOST + "/", false},
      {"https://" + HOST + ":8443/", false},
      {"https://user@" + HOST + "/", false},
      {"https://:secret@" + HOST + "/", false},
      {"https://evil" + HOST + "/", false},
      {"https://evil." + HOST + "/", false},
      {"https://" + HOST + ".evil.example/", false},
      {"https://" + HOST + "./", false},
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
  // The name is appended after /desktop/ with no other change.
  EXPECT_EQ(desktop_url("connect").href(), ORIGIN + "/desktop/connect");
  EXPECT_EQ(desktop_url("finish").href(), ORIGIN + "/desktop/finish");
}

}  // namespace
}  // namespace veq::navigation
