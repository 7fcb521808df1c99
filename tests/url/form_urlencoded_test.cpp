#include <gtest/gtest.h>

#include "url/url.h"

namespace veq::url {
namespace {

TEST(FormUrlencoded, ParsesNamesAndValuesInOrder) {
  struct Case {
    std::string input;
    NameValueList pairs;
  };
  const Case cases[] = {
      {"client=desktop&join=1", {{"client", "desktop"}, {"join", "1"}}},
      {"host", {{"host", ""}}},
      {"host=", {{"host", ""}}},
      {"=value", {{"", "value"}}},
      {"a=b=c", {{"a", "b=c"}}},
      {"&&a=1&&", {{"a", "1"}}},
      {"", {}},
      {"na+me=va+lue%2B", {{"na me", "va lue+"}}},
      {"%68ost=1", {{"host", "1"}}},
      {"%zz=%4", {{"%zz", "%4"}}},
      {"next=%2Fmeeting%2Fabc%3Fjoin%3D1", {{"next", "/meeting/abc?join=1"}}},
      {"q=%D1%82%D0%B5%D1%81%D1%82", {{"q", "\xD1\x82\xD0\xB5\xD1\x81\xD1\x82"}}},
      // Bytes that are no UTF-8 decode to U+FFFD.
      {"q=%FF%C3", {{"q", "\xEF\xBF\xBD\xEF\xBF\xBD"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_form_urlencoded(c.input), c.pairs) << c.input;
}

TEST(FormUrlencoded, SerialisesWithItsOwnEncodeSet) {
  EXPECT_EQ(serialize_form_urlencoded({{"next", "/meeting/abc-defg-hij?join=1"}}),
            "next=%2Fmeeting%2Fabc-defg-hij%3Fjoin%3D1");
  EXPECT_EQ(serialize_form_urlencoded({{"a b", "1+1 = 2"}, {"*-._", "~!'()"}}),
            "a+b=1%2B1+%3D+2&*-._=%7E%21%27%28%29");
  EXPECT_EQ(serialize_form_urlencoded({{"q", "\xD1\x82"}, {"", ""}}), "q=%D1%82&=");
  EXPECT_EQ(serialize_form_urlencoded({{"bad", "\xFF"}}), "bad=%EF%BF%BD");
  EXPECT_EQ(serialize_form_urlencoded({}), "");
}

TEST(FormUrlencoded, SerialisedPairsParseBackUnchanged) {
  const NameValueList pairs = {{"next", "/meeting/x?join=1&host=evil"},
                               {"name", "Ali Valiyev"},
                               {"sym", "%+&=#"},
                               {"", "empty name"}};
  EXPECT_EQ(parse_form_urlencoded(serialize_form_urlencoded(pairs)), pairs);
}

}  // namespace
}  // namespace veq::url
