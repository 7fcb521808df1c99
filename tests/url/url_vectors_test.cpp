// The URL Standard's own test vectors, each file run as one table.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "json_vectors.h"

namespace veq::url::testing {
namespace {

// Per-table counts, printed once a test's loop ends, alongside the individual gtest failures.
struct Tally {
  int passed = 0, failed = 0, skipped = 0;
  void report(const char* what) const {
    std::printf("%s: %d passed, %d failed, %d skipped\n", what, passed, failed, skipped);
  }
};

// Compares every getter that the case lists; returns the mismatches, empty when all match.
std::string compare_getters(JsonObject* expected, const Url& url) {
  std::ostringstream mismatches;
  for (const char* getter : API_GETTERS) {
    const auto want = string_member(expected, getter);
    // A getter absent from the case is not checked, so a case listing only href compares only
    // href.
    if (!want) continue;
    const std::string got = api_getter(url, getter);
    if (got != *want)
      mismatches << "  " << getter << ": expected \"" << *want << "\", got \"" << got << "\"\n";
  }
  return mismatches.str();
}

// What the URL Standard's searchParams would serialise the query to.
std::string search_params(const Url& url) {
  const auto query = url.query();
  // A URL with no query yields an empty list, which serialises to the empty string.
  return serialize_form_urlencoded(parse_form_urlencoded(query.value_or("")));
}

// Returns the case's mismatch lines, each indented two spaces; an empty string means the case
// passed.
std::string check_url_case(JsonObject* test) {
  const auto input = string_member(test, "input").value_or("");
  const auto base_text = string_member(test, "base");
  // A missing "failure" member and one set to false both mean the input must parse.
  const bool expect_failure =
      json_object_has_member(test, "failure") && json_object_get_boolean_member(test, "failure");
  std::optional<Url> base;
  if (base_text) {
    base = Url::parse(*base_text);
    // A failure case passes here when its base already fails, since the input is then never
    // parsed.
    if (!base) return expect_failure ? "" : "  the base does not parse\n";
  }
  // With no base member the input is parsed on its own.
  const auto url = Url::parse(input, base ? &*base : nullptr);
  if (expect_failure) return url ? "  expected failure, got \"" + url->href() + "\"\n" : "";
  if (!url) return "  expected \"" + string_member(test, "href").value_or("") + "\", got failure\n";
  std::string mismatches = compare_getters(test, *url);
  // Once the parse has succeeded, the getters, the searchParams text and the href round trip are
  // all checked and their mismatches joined.
  if (const auto want = string_member(test, "searchParams"); want && search_params(*url) != *want) {
    mismatches +=
        "  searchParams: expected \"" + *want + "\", got \"" + search_params(*url) + "\"\n";
  }
  // The serialisation must read back as itself.
  const auto again = Url::parse(url->href());
  // Parsing href with no base must give the same href again.
  if (!again || again->href() != url->href())
    mismatches += "  href does not parse back to itself\n";
  return mismatches;
}

// Objects in the array are cases; each failing case adds its own gtest failure, so the run
// continues past the first.
TEST(UrlVectors, UrlTestDataJsonParsesAndSerialisesEveryCase) {
  const JsonFile file(vector_path("urltestdata.json"));
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(JSON_NODE_HOLDS_ARRAY(file.root()));
  JsonArray* cases = json_node_get_array(file.root());
  Tally tally;
  for (guint i = 0; i < json_array_get_length(cases); ++i) {
    JsonNode* node = json_array_get_element(cases, i);
    if (!JSON_NODE_HOLDS_OBJECT(node)) continue;  // comments
    JsonObject* test = json_node_get_object(node);
    const std::string mismatches = check_url_case(test);
    if (mismatches.empty()) {
      ++tally.passed;
      continue;
    }
    ++tally.failed;
    ADD_FAILURE() << "input \"" << string_member(test, "input").value_or("") << "\" base \""
                  << string_member(test, "base").value_or("(none)") << "\"\n"
                  << mismatches;
  }
  tally.report("url vectors");
  // A table that loads but yields no passing case would otherwise pass with no failures.
  EXPECT_GT(tally.passed, 0);
}

TEST(UrlVectors, ToAsciiJsonHostsGoThroughTheParser) {
  const JsonFile file(vector_path("toascii.json"));
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(JSON_NODE_HOLDS_ARRAY(file.root()));
  JsonArray* cases = json_node_get_array(file.root());
  Tally tally;
  for (guint i = 0; i < json_array_get_length(cases); ++i) {
    JsonNode* node = json_array_get_element(cases, i);
    if (!JSON_NODE_HOLDS_OBJECT(node)) continue;
    JsonObject* test = json_node_get_object(node);
    const std::string input = string_member(test, "input").value_or("");
    const auto output = string_member(test, "output");
    const auto url = Url::parse("https://" + input + "/x");
    std::string got = url ? std::string(url->host()) : "failure";
    // A case with an output needs the host, the whole href and the path to match; one without an
    // output must fail to parse.
    const bool pass = output ? url && url->host() == *output &&
                                   url->href() == "https://" + *output + "/x" && url->path() == "/x"
                             : !url;
    if (pass) {
      ++tally.passed;
      continue;
    }
    ++tally.failed;
    ADD_FAILURE() << "host input \"" << input << "\": expected "
                  << (output ? "\"" + *output + "\"" : "failure") << ", got "
                  << (url ? "\"" + url->href() + "\"" : "failure");
  }
  tally.report("toascii vectors");
  EXPECT_GT(tally.passed, 0);
}

// The file is an object keyed by setter name; only its hash and search arrays are run here.
TEST(UrlVectors, SettersJsonHashAndSearch) {
  const JsonFile file(vector_path("setters_tests.json"));
  ASSERT_TRUE(file.ok()) << file.error();
  ASSERT_TRUE(JSON_NODE_HOLDS_OBJECT(file.root()));
  JsonObject* setters = json_node_get_object(file.root());
  Tally tally;
  for (const char* setter : {"hash", "search"}) {
    ASSERT_TRUE(json_object_has_member(setters, setter)) << "no \"" << setter << "\" cases";
    JsonArray* cases = json_object_get_array_member(setters, setter);
    for (guint i = 0; i < json_array_get_length(cases); ++i) {
      JsonObject* test = json_array_get_object_element(cases, i);
      const std::string href = string_member(test, "href").value_or("");
      const std::string value = string_member(test, "new_value").value_or("");
      auto url = Url::parse(href);
      // Starts as a mismatch when href does not parse; otherwise it is replaced by the comparison
      // with the case's expected getters.
      std::string mismatches = url ? "" : "  the href does not parse\n";
      if (url) {
        if (std::string_view(setter) == "hash") {
          url->set_hash(value);
        } else {
          url->set_search(value);
        }
        // Only the getters listed under expected are checked once the setter has run.
        mismatches = compare_getters(json_object_get_object_member(test, "expected"), *url);
      }
      if (mismatches.empty()) {
        ++tally.passed;
        continue;
      }
      ++tally.failed;
      ADD_FAILURE() << setter << " setter on \"" << href << "\" with \"" << value << "\"\n"
                    << mismatches;
    }
  }
  tally.report("setter vectors");
  EXPECT_GT(tally.passed, 0);
}

}  // namespace
}  // namespace veq::url::testing
