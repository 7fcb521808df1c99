// The launcher's policy in its own head, for the engine whose scheme handlers send no headers.
#include <gtest/gtest.h>

#include "shell-linux/qt/page_head.h"

namespace {

constexpr const char* META =
    R"(<meta http-equiv="Content-Security-Policy" content="default-src 'self'">)";

TEST(PolicyElement, ComesFirstAfterTheDoctypeSoItCoversEveryScriptOfThePage) {
  struct Case {
    const char* html;
    std::string expected;
  };
  const Case cases[] = {
      {"<!DOCTYPE html><html><head><script>x()</script>",
       std::string("<!DOCTYPE html>") + META + "<html><head><script>x()</script>"},
      {"\xEF\xBB\xBF\n  <!doctype html>\n<p>",
       std::string("\xEF\xBB\xBF\n  <!doctype html>") + META + "\n<p>"},
      // Without a doctype it goes first; one in front of a doctype would change the mode.
      {"<script>x()</script>", std::string(META) + "<script>x()</script>"},
      {"", META},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(veq::qt::with_policy_element(c.html, "default-src 'self'"), c.expected) << c.html;
  }
}

TEST(PolicyElement, ThePolicyCannotLeaveItsAttribute) {
  EXPECT_EQ(
      veq::qt::with_policy_element("", R"(a "b" <c> & d)"),
      R"(<meta http-equiv="Content-Security-Policy" content="a &quot;b&quot; &lt;c&gt; &amp; d">)");
}

}  // namespace
