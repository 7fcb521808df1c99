// Throughput of the URL parser on links of the kinds the shell sees: service and room links,
// deep links of our own scheme, links with queries and fragments, IDNA hosts and IPv6 literals.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "url/url.h"

namespace {

// Counts heap allocations, to show how many one parse costs.
std::atomic<long> allocations{0};

// Joins three groups of 3, 4 and 3 random lowercase letters with hyphens, so a code is always 12
// characters in the shape abc-defg-hij.
std::string room_code(std::mt19937& rng) {
  static constexpr char LETTERS[] = "abcdefghijklmnopqrstuvwxyz";
  std::string code;
  for (const int group : {3, 4, 3}) {
    if (!code.empty()) code.push_back('-');
    for (int i = 0; i < group; ++i) code.push_back(LETTERS[rng() % 26]);
  }
  return code;
}

// rng() % 64 indexes only the 64 symbols, never the string's closing null, so every character
// comes from the listed alphabet.
std::string token(std::mt19937& rng, int length) {
  static constexpr char CHARS[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  for (int i = 0; i < length; ++i) out.push_back(CHARS[rng() % 64]);
  return out;
}

// Plain ASCII links: what the shell parses on every navigation and deep link.
std::vector<std::string> ascii_links(int count) {
  // A fixed seed makes every run parse the same links, so results stay comparable from run to run.
  std::mt19937 rng(20240601);
  std::vector<std::string> links;
  for (int i = 0; i < count; ++i) {
    const std::string code = room_code(rng);
    // i % 8 cycles through eight link shapes, so 4000 links give 500 of each.
    switch (i % 8) {
      case 0:
        links.push_back("https://meet.veq.uz/meeting/" + code + "?client=desktop&join=1");
        break;
      case 1:
        links.push_back("https://meet.veq.uz/meeting/" + code);
        break;
      case 2:
        links.push_back("veqmeet://meeting/" + code);
        break;
      case 3:
        // Each token call draws from the same generator in turn, so adding or reordering a case
        // changes every later link.
        links.push_back("veqmeet://auth/callback?code=" + token(rng, 32) +
                        "&state=" + token(rng, 16));
        break;
      case 4:
        links.push_back("https://meet.veq.uz/desktop/finish#code=" + token(rng, 24) +
                        "&state=" + token(rng, 12));
        break;
      case 5:
        // An upper-case host, an explicit port 443 and a percent-escaped query in one link.
        links.push_back("https://MEET.veq.uz:443/desktop/connect?next=%2Fmeeting%2F" + code +
                        "%3Fjoin%3D1");
        break;
      case 6:
        links.push_back("https://cdn.veq.uz/static/js/app." + token(rng, 8) +
                        ".js?v=" + std::to_string(rng() % 1000));
        break;
      default:
        // The seventh shape has no random part: it is the same link each time, though room_code
        // above still draws from the generator.
        links.push_back("https://accounts.veq.uz/oauth/authorize?client_id=desktop&redirect_uri=" +
                        std::string("veqmeet%3A%2F%2Fauth%2Fcallback&scope=openid%20profile"));
        break;
    }
  }
  return links;
}

// Links that take the slower roads: IDNA, IPv4 and IPv6 hosts, dot segments, escapes.
std::vector<std::string> mixed_links(int count) {
  // Six shapes cycled by i % 6, so 3000 links give 500 of each.
  std::mt19937 rng(7);
  std::vector<std::string> links;
  for (int i = 0; i < count; ++i) {
    const std::string code = room_code(rng);
    switch (i % 6) {
      case 0:
        links.push_back("https://bücher.example/meeting/" + code);
        break;
      case 1:
        links.push_back("https://пример.рф/комната/" + code + "?q=тест");
        break;
      case 2:
        // The number is written in decimal, whose digits are also hex digits, and it has at most
        // four of them, so it is always one IPv6 group.
        links.push_back("http://[2001:db8::" + std::to_string(rng() % 9999) + "]:8080/" + code);
        break;
      case 3:
        // rng() % 255 gives a last octet from 0 to 254.
        links.push_back("http://192.168.0." + std::to_string(rng() % 255) + "/a/./b/../" + code);
        break;
      case 4:
        // A tilde escape, a space, angle brackets and a space inside the fragment, all in one
        // link.
        links.push_back("https://meet.veq.uz/meeting/" + code + "/%7Euser/a b?x=<1>#frag ment");
        break;
      default:
        // This second draw also moves the generator forward, shifting the links that follow.
        links.push_back(room_code(rng));  // a bare room code: fails fast, no scheme
        break;
    }
  }
  return links;
}

// Parses every link once per timed iteration; base is null for absolute links and points at a
// parsed page for relative ones.
void parse_all(benchmark::State& state, const std::vector<std::string>& links,
               const veq::url::Url* base) {
  long parsed = 0;
  // Read before the loop, so that the difference afterwards counts every allocation made during
  // the timed iterations, the parses included.
  const long before = allocations.load();
  for (auto _ : state) {
    for (const std::string& link : links) {
      auto url = veq::url::Url::parse(link, base);
      benchmark::DoNotOptimize(url);
      // has_value() adds 1 for each link that parsed and 0 for each that did not.
      parsed += url.has_value();
    }
  }
  // The total number of parses: for example, 10 iterations over 4000 links give 40000.
  const double urls = static_cast<double>(state.iterations()) * static_cast<double>(links.size());
  state.SetItemsProcessed(static_cast<std::int64_t>(urls));
  // Seconds per URL; the report prints it with an SI prefix, "n" for nanoseconds.
  state.counters["time_per_url"] =
      benchmark::Counter(urls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_url"] = static_cast<double>(allocations.load() - before) / urls;
  // Equals 1 when every link parsed, and falls below 1 when some links do not parse.
  state.counters["parsed_share"] = static_cast<double>(parsed) / urls;
}

void BM_ParseAsciiLinks(benchmark::State& state) {
  // A static built on the first call, before the timed loop, and reused by any later run of this
  // benchmark.
  static const auto links = ascii_links(4000);
  parse_all(state, links, nullptr);
}
BENCHMARK(BM_ParseAsciiLinks);

void BM_ParseMixedLinks(benchmark::State& state) {
  static const auto links = mixed_links(3000);
  parse_all(state, links, nullptr);
}
BENCHMARK(BM_ParseMixedLinks);

void BM_ParseRelativeToServicePage(benchmark::State& state) {
  // Dereferences the result without a check, so this base link must parse.
  static const auto base = *veq::url::Url::parse("https://meet.veq.uz/meeting/abc-defg-hij?join=1");
  static const std::vector<std::string> links = [] {
    std::mt19937 rng(3);
    std::vector<std::string> out;
    for (int i = 0; i < 3000; ++i) {
      const std::string code = room_code(rng);
      // Thirds of the list: an absolute path, a parent-relative path with a query, and a fragment
      // alone, 1000 of each.
      out.push_back(i % 3 == 0   ? "/meeting/" + code
                    : i % 3 == 1 ? "../desktop/connect?next=" + code
                                 : "#chat-" + code);
    }
    return out;
  }();
  parse_all(state, links, &base);
}
BENCHMARK(BM_ParseRelativeToServicePage);

void BM_FormUrlencodedRoundTrip(benchmark::State& state) {
  const std::string query =
      "client=desktop&join=1&next=%2Fmeeting%2Fabc-defg-hij%3Fjoin%3D1&name=Ali+Valiyev";
  // Each iteration parses the query into pairs and writes them back out, so the timing covers both
  // directions.
  for (auto _ : state) {
    auto pairs = veq::url::parse_form_urlencoded(query);
    auto text = veq::url::serialize_form_urlencoded(pairs);
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormUrlencodedRoundTrip);

}  // namespace

// Replaces the global operator new for the whole process, so every heap allocation increments the
// counter. A size of zero is raised to 1, because new must return a distinct non-null pointer;
// when malloc fails, std::bad_alloc is thrown.
void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// Memory from the replaced new came from malloc, so both delete forms must release it with free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

// Supplies main, which runs every benchmark registered above.
BENCHMARK_MAIN();
