// The record's accessors, origins and setters: what the shell reads from a parsed URL beyond
// its href, which the shared vectors check only through the URL API's getters.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "url/url.h"

namespace veq::url {
namespace {

Url parsed(std::string_view input, const Url* base = nullptr) {
  auto url = Url::parse(input, base);
  EXPECT_TRUE(url.has_value()) << input;
  return url ? *url : *Url::parse("invalid:");
}

TEST(UrlRecord, ComponentsOfAFullUrlPointIntoTheSerialisation) {
  const Url url = parsed("HTTPS://us er:pa:ss@Meet.VEQ.uz:8443/a/./b/../c%2f?x=1&y='#top frag");
  EXPECT_EQ(url.href(), "https://us%20er:pa%3Ass@meet.veq.uz:8443/a/c%2f?x=1&y=%27#top%20frag");
  EXPECT_EQ(url.scheme(), "https");
  EXPECT_EQ(url.username(), "us%20er");
  EXPECT_TRUE(url.has_password());
  EXPECT_EQ(url.password(), "pa%3Ass");
  EXPECT_TRUE(url.has_host());
  EXPECT_EQ(url.host(), "meet.veq.uz");
  EXPECT_EQ(url.port(), 8443);
  EXPECT_EQ(url.path(), "/a/c%2f");
  EXPECT_FALSE(url.has_opaque_path());
  EXPECT_EQ(url.query(), "x=1&y=%27");
  EXPECT_EQ(url.fragment(), "top%20frag");
  EXPECT_EQ(url.origin(), "https://meet.veq.uz:8443");
}

TEST(UrlRecord, NullAndEmptyComponentsAreTold) {
  const Url empty_query_and_fragment = parsed("https://meet.veq.uz/?#");
  EXPECT_EQ(empty_query_and_fragment.query(), "");
  EXPECT_EQ(empty_query_and_fragment.fragment(), "");
  const Url none = parsed("https://meet.veq.uz");
  EXPECT_EQ(none.href(), "https://meet.veq.uz/");
  EXPECT_EQ(none.query(), std::nullopt);
  EXPECT_EQ(none.fragment(), std::nullopt);
  EXPECT_FALSE(none.has_password());
  EXPECT_EQ(none.username(), "");

  const Url null_host = parsed("veqmeet:/meeting/abc");
  EXPECT_FALSE(null_host.has_host());
  EXPECT_EQ(null_host.path(), "/meeting/abc");
  const Url empty_host = parsed("veqmeet:///meeting/abc");
  EXPECT_TRUE(empty_host.has_host());
  EXPECT_EQ(empty_host.host(), "");
  const Url deep_link = parsed("veqmeet://meeting/abc-defg-hij?x=1");
  EXPECT_EQ(deep_link.host(), "meeting");
  EXPECT_EQ(deep_link.path(), "/abc-defg-hij");

  const Url user_only = parsed("https://ali:@meet.veq.uz/");
  EXPECT_EQ(user_only.href(), "https://ali@meet.veq.uz/");
  EXPECT_EQ(user_only.username(), "ali");
  EXPECT_FALSE(user_only.has_password());
  const Url password_only = parsed("https://:secret@meet.veq.uz/");
  EXPECT_EQ(password_only.username(), "");
  EXPECT_EQ(password_only.password(), "secret");
}

TEST(UrlRecord, DefaultPortsAreDroppedOthersKept) {
  struct Case {
    const char* input;
    std::optional<std::uint16_t> port;
    const char* href;
  };
  const Case cases[] = {
      {"https://meet.veq.uz:443/", std::nullopt, "https://meet.veq.uz/"},
      {"https://meet.veq.uz:0443/", std::nullopt, "https://meet.veq.uz/"},
      {"http://meet.veq.uz:80/", std::nullopt, "http://meet.veq.uz/"},
      {"ws://h:80/", std::nullopt, "ws://h/"},
      {"wss://h:443/", std::nullopt, "wss://h/"},
      {"ftp://h:21/", std::nullopt, "ftp://h/"},
      {"https://meet.veq.uz:80/", 80, "https://meet.veq.uz:80/"},
      {"veqmeet://h:443/", 443, "veqmeet://h:443/"},
      {"https://h:65535/", 65535, "https://h:65535/"},
      {"https://h:/", std::nullopt, "https://h/"},
  };
  for (const Case& c : cases) {
    const Url url = parsed(c.input);
    EXPECT_EQ(url.port(), c.port) << c.input;
    EXPECT_EQ(url.href(), c.href) << c.input;
  }
  EXPECT_FALSE(Url::parse("https://h:65536/"));
  EXPECT_FALSE(Url::parse("https://h:99999999999999999999/"));
  EXPECT_FALSE(Url::parse("https://h:8a/"));
}

TEST(UrlRecord, OpaquePathsHaveNoHost) {
  const Url url = parsed("mailto:Ali@Example.org?subject=Hi there");
  EXPECT_TRUE(url.has_opaque_path());
  EXPECT_FALSE(url.has_host());
  EXPECT_EQ(url.path(), "Ali@Example.org");
  EXPECT_EQ(url.query(), "subject=Hi%20there");
  EXPECT_EQ(url.origin(), "null");
}

TEST(UrlRecord, OriginsOfEachKindOfScheme) {
  struct Case {
    const char* input;
    const char* origin;
  };
  const Case cases[] = {
      {"https://Meet.veq.uz/meeting/x", "https://meet.veq.uz"},
      {"http://[::1]:8080/", "http://[::1]:8080"},
      {"ws://127.1/", "ws://127.0.0.1"},
      {"ftp://h:2121/", "ftp://h:2121"},
      {"file:///etc/hosts", "null"},
      {"veqmeet://meeting/abc", "null"},
      {"veqapp://localhost/", "null"},
      {"about:blank", "null"},
      {"blob:https://meet.veq.uz:444/d0360e2f", "https://meet.veq.uz:444"},
      {"blob:file:///a", "null"},
      {"blob:veqmeet://x/", "null"},
      {"blob:not a url", "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.input).origin(), c.origin) << c.input;
}

TEST(UrlRecord, RelativeReferencesResolveAgainstTheBase) {
  const Url base = parsed("https://ali:pw@meet.veq.uz:8443/meeting/abc-defg-hij?join=1#chat");
  struct Case {
    const char* input;
    const char* href;
  };
  const Case cases[] = {
      {"", "https://ali:pw@meet.veq.uz:8443/meeting/abc-defg-hij?join=1"},
      {"#x", "https://ali:pw@meet.veq.uz:8443/meeting/abc-defg-hij?join=1#x"},
      {"?q", "https://ali:pw@meet.veq.uz:8443/meeting/abc-defg-hij?q"},
      {"other", "https://ali:pw@meet.veq.uz:8443/meeting/other"},
      {"../desktop/connect", "https://ali:pw@meet.veq.uz:8443/desktop/connect"},
      {"/dashboard", "https://ali:pw@meet.veq.uz:8443/dashboard"},
      {"\\dashboard", "https://ali:pw@meet.veq.uz:8443/dashboard"},
      {"//cdn.veq.uz/app.js", "https://cdn.veq.uz/app.js"},
      {"veqmeet://open", "veqmeet://open"},
      {"https:relative", "https://ali:pw@meet.veq.uz:8443/meeting/relative"},
  };
  for (const Case& c : cases) {
    const Url url = parsed(c.input, &base);
    EXPECT_EQ(url.href(), c.href) << c.input;
    // The components taken from the base must still point at the right bytes.
    EXPECT_EQ(parsed(url.href()).path(), url.path()) << c.input;
    EXPECT_EQ(parsed(url.href()).host(), url.host()) << c.input;
  }
  const Url opaque_base = parsed("mailto:a@b?x");
  EXPECT_EQ(parsed("#f", &opaque_base).href(), "mailto:a@b?x#f");
  EXPECT_FALSE(Url::parse("path", &opaque_base));
  EXPECT_FALSE(Url::parse("meeting/abc"));
}

TEST(UrlRecord, HostlessPathStartingWithAnEmptySegmentKeepsItsGuard) {
  const Url url = parsed("web+demo:/.//not-a-host/");
  EXPECT_EQ(url.href(), "web+demo:/.//not-a-host/");
  EXPECT_EQ(url.path(), "//not-a-host/");
  EXPECT_FALSE(url.has_host());
  EXPECT_EQ(parsed("web+demo:/path/..//not-a-host/").href(), "web+demo:/.//not-a-host/");
}

TEST(UrlRecord, HashSetterReplacesOnlyTheFragment) {
  Url url = parsed("https://meet.veq.uz/desktop/finish?a=1#old");
  url.set_hash("#code=x y&state=<1>");
  EXPECT_EQ(url.href(), "https://meet.veq.uz/desktop/finish?a=1#code=x%20y&state=%3C1%3E");
  EXPECT_EQ(url.fragment(), "code=x%20y&state=%3C1%3E");
  EXPECT_EQ(url.query(), "a=1");
  url.set_hash("#");
  EXPECT_EQ(url.fragment(), "");
  EXPECT_EQ(url.href(), "https://meet.veq.uz/desktop/finish?a=1#");
  url.set_hash("");
  EXPECT_EQ(url.fragment(), std::nullopt);
  EXPECT_EQ(url.href(), "https://meet.veq.uz/desktop/finish?a=1");
  url.set_hash("a\tb\nc");
  EXPECT_EQ(url.fragment(), "abc");
}

TEST(UrlRecord, SearchSetterReplacesOnlyTheQuery) {
  Url url = parsed("https://meet.veq.uz/desktop/connect#keep");
  url.set_search("?next=/meeting/abc-defg-hij?join=1&quote='");
  EXPECT_EQ(url.query(), "next=/meeting/abc-defg-hij?join=1&quote=%27");
  EXPECT_EQ(url.fragment(), "keep");
  EXPECT_EQ(url.path(), "/desktop/connect");
  EXPECT_EQ(url.href(),
            "https://meet.veq.uz/desktop/connect?next=/meeting/abc-defg-hij?join=1&quote=%27#keep");
  url.set_search("#hash stays in the query");
  EXPECT_EQ(url.query(), "%23hash%20stays%20in%20the%20query");
  EXPECT_EQ(url.fragment(), "keep");
  url.set_search("");
  EXPECT_EQ(url.query(), std::nullopt);
  EXPECT_EQ(url.href(), "https://meet.veq.uz/desktop/connect#keep");
  url.set_search("?");
  EXPECT_EQ(url.query(), "");
  EXPECT_EQ(url.href(), "https://meet.veq.uz/desktop/connect?#keep");

  Url not_special = parsed("veqmeet://auth/callback");
  not_special.set_search("q='");
  EXPECT_EQ(not_special.query(), "q='");  // only special URLs escape the apostrophe
}

TEST(UrlRecord, MalformedBytesAreEscapedNotTrusted) {
  // Ill-formed UTF-8 reads as U+FFFD, as decoding the input would make it.
  const Url url = parsed(std::string("https://meet.veq.uz/\xFF\xC3?\xE2\x82#\xF0\x9F\x98"));
  EXPECT_EQ(url.path(), "/%EF%BF%BD%EF%BF%BD");
  EXPECT_EQ(url.query(), "%EF%BF%BD");
  EXPECT_EQ(url.fragment(), "%EF%BF%BD");
  EXPECT_FALSE(Url::parse(std::string("https://meet\xFF.veq.uz/")));
  EXPECT_FALSE(Url::parse("https://meet%FF.veq.uz/"));
  EXPECT_EQ(parsed(std::string("https://h/a\0b", 13)).path(), "/a%00b");
  EXPECT_FALSE(Url::parse(std::string("https://h\0/", 11)));

  const std::string long_path = "https://meet.veq.uz/" + std::string(100000, 'a');
  EXPECT_EQ(parsed(long_path).path().size(), 100001u);
}

TEST(UrlRecord, EqualityComparesSerialisations) {
  EXPECT_EQ(parsed("HTTPS://MEET.veq.uz:443"), parsed("https://meet.veq.uz/"));
  EXPECT_FALSE(parsed("https://meet.veq.uz/a") == parsed("https://meet.veq.uz/b"));
}

TEST(NormalizedPath, ReadsThePathAsTheEngineSendsItAndAServerReadsIt) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"https://h/desktop/authorize?a=%61#%61", "/desktop/authorize"},
      // Escapes of letters, digits, "-", ".", "_" and "~" are those characters, in either case.
      {"https://h/desktop/%61uthorize", "/desktop/authorize"},
      {"https://h/%64esktop/authoriz%65", "/desktop/authorize"},
      {"https://h/desktop/%41uthorize", "/desktop/Authorize"},
      {"https://h/%6d%65eting/a%2Db%2dc%5F%2E%7e%7E%30", "/meeting/a-b-c_.~~0"},
      // Other escapes stay, written in upper case; "%2F" is no "/".
      {"https://h/desktop%2fauthorize", "/desktop%2Fauthorize"},
      {"https://h/a%3f%23%25%20%C3%A9%00", "/a%3F%23%25%20%C3%A9%00"},
      {"https://h/a%6/%G1/%", "/a%6/%G1/%"},
      // Dot segments, escaped ones too: the parser resolves them, and decoding may make more.
      {"https://h/x/%2e%2E/desktop/./authorize", "/desktop/authorize"},
      {"https://h/desktop/x/%%32%65%%32%65/authorize", "/desktop/authorize"},
      {"https://h/a/%%32%65", "/a/"},
      // An escape formed by decoding is read as well.
      {"https://h/desktop/%%36%31uthorize", "/desktop/authorize"},
      // The path's own shape otherwise stays.
      {"https://h/desktop//authorize/", "/desktop//authorize/"},
      {"https://h/Desktop/authorize;x", "/Desktop/authorize;x"},
      {"https://h", "/"},
      {"veqmeet://open", ""},
      {"veqmeet://meeting/%61b/../c", "/c"},
      {"data:text/html,%61", "text/html,%61"},
  };
  for (const auto& [input, path] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(normalized_path(parsed(input)), path);
  }
}

TEST(RoutedPaths, ReadThePathAsLenientServersMay) {
  struct Case {
    std::string input;
    std::vector<std::string> paths;  // escapes decoded first, then shaped first
  };
  const std::vector<Case> cases = {
      {"https://h/desktop/authorize?a#b", {"/desktop/authorize", "/desktop/authorize"}},
      {"https://h//a//b//", {"/a/b", "/a/b"}},
      {"https://h/a%2Fb%5Cc", {"/a/b/c", "/a/b/c"}},
      {"https://h/a%252Fb%2525%34%31", {"/a/bA", "/a/bA"}},
      {"https://h/a%%34%31%u0062%u00E9", {"/aAb\xC3\xA9", "/aAb\xC3\xA9"}},
      {"https://h/a. . /b%20/c;x/d%3By", {"/a/b/c/d", "/a/b/c/d"}},
      {"https://h/a/b%00/c/d%3Fe/f%23g", {"/a/b", "/a/b"}},
      {"https://h/a/x%2F..%2F..%2Fb", {"/b", "/b"}},
      {"https://h/a/b;x%2F..%2F..", {"/", "/a/b"}},
      {"https://h/a/%252e%252E/b/.%20/c/..%20/d...", {"/b/d", "/b/d"}},
      {"https://h/%D8%D8/%uD800", {"/\xD8\xD8/%uD800", "/\xD8\xD8/%uD800"}},
      {"https://h", {"/", "/"}},
      {"data:text/html,%2F", {"text/html,%2F"}},
  };
  for (const auto& [input, paths] : cases) {
    SCOPED_TRACE(input);
    EXPECT_EQ(routed_paths(parsed(input)), paths);
  }
}

TEST(CaseFolded, ReadsTextAsACaseBlindServerMay) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/Desktop/AUTHORIZE", "/desktop/authorize"},
      {"/author\xC4\xB1ze", "/authorize"},   // dotless i
      {"/de\xC5\xBFktop", "/desktop"},       // long s
      {"/des\xE2\x84\xAAtop", "/desktop"},   // Kelvin sign
      {"/\xEF\xBC\xA1\xEF\xBD\x82", "/ab"},  // full-width A and b
      {"/a\xFF\xC3"
       "b\xE2\x80\x8B"
       "c",
       "/abc"},  // bytes that are no UTF-8, a zero width space
      {"/\xC3\x89t\xC3\xA9", "/\xC3\xA9t\xC3\xA9"},
      {"/\xF0\x9D\x90\x80", "/a"},  // mathematical bold capital A
  };
  for (const auto& [text, folded] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(case_folded(text), folded);
  }
}

}  // namespace
}  // namespace veq::url
