/*
 * Checks the bridge's JSON helpers. decode_text_arguments turns a JSON object into the text
 * members named in a list, in the list's order, and json_string_array writes strings as a JSON
 * array.
 */
#include <gtest/gtest.h>

#include "shell-linux/gio/bridge_json.h"

namespace veq::gio {
namespace {

const std::vector<std::string> NAMES = {"action", "value"};

TEST(BridgeArguments, TakesTheNamedTextMembersInOrder) {
  auto decoded =
      decode_text_arguments("open_meet", R"({"value":"123 456","action":"join","x":1})", NAMES);
  ASSERT_TRUE(decoded) << decoded.error().message;
  EXPECT_EQ(*decoded, (std::vector<std::string>{"join", "123 456"}));

  auto unicode =
      decode_text_arguments("open_meet", R"({"action":"join","value":"o\u2018z"})", NAMES);
  ASSERT_TRUE(unicode);
  EXPECT_EQ((*unicode)[1], "o\xE2\x80\x98z");
}

TEST(BridgeArguments, RefusesWhatIsNotAnObjectOfTexts) {
  const char* refused[] = {
      R"({"action":"join"})",               // missing member
      R"({"action":"join","value":null})",  // not text
      R"({"action":"join","value":12})",    // a number
      R"({"action":["join"],"value":""})",  // an array
      R"({"action":{},"value":""})",        // an object
      R"(["join",""])",                     // not an object
      "null",
      "",
      "{",
      "\"join\"",
      R"({"action":"join","value":"\ud800"})",  // a lone surrogate decodes to no UTF-8
  };
  for (const char* json : refused) {
    auto decoded = decode_text_arguments("open_meet", json, NAMES);
    ASSERT_FALSE(decoded) << json;
    // Every refusal's message names the command passed in, open_meet.
    EXPECT_NE(decoded.error().message.find("open_meet"), std::string::npos) << json;
  }
}

TEST(BridgeJson, WritesStringArrays) {
  EXPECT_EQ(json_string_array({}), "[]");
  EXPECT_EQ(json_string_array({"veqmeet://open", "a\"b"}), R"(["veqmeet://open","a\"b"])");
}

}  // namespace
}  // namespace veq::gio
