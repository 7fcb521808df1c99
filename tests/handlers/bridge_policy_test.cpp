/*
 * Checks how the bridge decides each call. decide_bridge_call takes a permission table, a command
 * name, the caller's window and webview labels and the page URL, and returns allowed or refused.
 * Tables come either from config::resolve_permissions over capabilities or are built by hand with
 * table_with. The tests therefore cover both how capabilities become rows and how rows are matched
 * by operation, execution context, label globs and remote URL patterns. They also check the
 * wording of the two rejection messages.
 */
#include "shell/bridge_policy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "config/capabilities.h"
#include "tests/handlers/test_addresses.h"

namespace veq::shell {
namespace {

using testing::ORIGIN;
using testing::parse_url;

// Short aliases keep each row of expected decisions lined up column by column with COMMANDS.
constexpr auto A = BridgeDecision::allowed;
constexpr auto R = BridgeDecision::refused;

// Order matters here. Each CallerCase reads its decisions vector by index against this list, so
// adding or reordering a command means editing every row of the first test.
const std::vector<std::string> COMMANDS = {
    "open_meet",
    "deep-link:get_current",
    "event:listen",
    "deep-link:register",
    "deep-link:unregister",
    "deep-link:is_registered",
    "event:unlisten",
    "event:emit",
    "no_such_command",
    "window:close",
};

// One caller as the bridge sees it: the page URL as text, one label used for both window and
// webview, and the expected decision for every command.
struct CallerCase {
  std::string page;
  std::string window;
  std::vector<BridgeDecision> decisions;  // one per entry of COMMANDS
};

TEST(DecideBridgeCall, GrantsTheLauncherInMainItsCommandsAndTwoShellOperations) {
  const auto table = config::resolve_permissions({config::local_home_capability()});
  const std::vector<CallerCase> cases = {
      {"veqapp://localhost/", "main", {A, A, A, R, R, R, R, R, A, R}},
      {"veqapp://localhost/index.html", "other", {A, R, R, R, R, R, R, R, A, R}},
      {ORIGIN + "/meeting/abc-defg-hij", "main", {R, R, R, R, R, R, R, R, R, R}},
      {ORIGIN + "/", "other", {R, R, R, R, R, R, R, R, R, R}},
      {"http://localhost/", "main", {R, R, R, R, R, R, R, R, R, R}},
      {"https://localhost:1430/index.html", "main", {R, R, R, R, R, R, R, R, R, R}},
      {"veqapp://LOCALHOST/", "main", {R, R, R, R, R, R, R, R, R, R}},
  };
  // The same label is passed as both window and webview, so the rows' windows list is what decides
  // these cases.
  for (const auto& [page, window, decisions] : cases) {
    for (std::size_t i = 0; i < COMMANDS.size(); ++i) {
      // The trace names page, window and command, so a failed expectation points at one cell of
      // the table.
      SCOPED_TRACE(page + " in " + window + ": " + COMMANDS[i]);
      EXPECT_EQ(decide_bridge_call(table, COMMANDS[i], window, window, parse_url(page)),
                decisions[i]);
    }
  }
}

// Builds a one-row table. app_commands_declared defaults to false, the state in which non-shell
// commands are not looked up in the rows.
PermissionTable table_with(PermissionRow row, bool app_commands_declared = false) {
  return PermissionTable{.allowed = {std::move(row)},
                         .app_commands_declared = app_commands_declared};
}

// Patterns are whole-label globs: '*' matches any run including none ("ma*" matches "ma"), and '?'
// matches exactly one character ("m?in" fails on "min"). Matching is case-sensitive and anchored
// at both ends ("*-tool" fails on "dev-tools"). "a*b*c" against "abcbc" needs backtracking: the
// first '*' takes nothing and the second takes "cb". "**?" needs at least one character, so the
// empty label fails.
TEST(DecideBridgeCall, MatchesLabelPatternsAsGlobs) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"main", "main", true},     {"main", "main2", false},     {"main", "Main", false},
      {"main", "mai", false},     {"ma*", "main", true},        {"ma*", "ma", true},
      {"ma*", "m", false},        {"m?in", "main", true},       {"m?in", "min", false},
      {"*", "anything", true},    {"*-tool", "dev-tool", true}, {"*-tool", "dev-tools", false},
      {"a*b*c", "axxbyyc", true}, {"a*b*c", "abcbc", true},     {"a*b*c", "axxbyy", false},
      {"**?", "x", true},         {"**?", "", false},
  };
  const auto launcher = parse_url("veqapp://localhost/");
  // Each pattern is tried once as the only windows entry and once as the only webviews entry. Each
  // list is matched against its own label, and the empty list on the other side does not block a
  // match.
  for (const auto& [pattern, label, matches] : cases) {
    SCOPED_TRACE(pattern + " against " + label);
    const auto by_window = table_with({.operation = "event:listen",
                                       .context = ExecutionContext::local_pages,
                                       .remote_urls = {},
                                       .windows = {pattern},
                                       .webviews = {}});
    EXPECT_EQ(decide_bridge_call(by_window, "event:listen", label, "view", launcher),
              matches ? A : R);
    const auto by_webview = table_with({.operation = "event:listen",
                                        .context = ExecutionContext::local_pages,
                                        .remote_urls = {},
                                        .windows = {},
                                        .webviews = {pattern}});
    EXPECT_EQ(decide_bridge_call(by_webview, "event:listen", "window", label, launcher),
              matches ? A : R);
  }
}

// A remote row reaches a page only when one of its remote_urls patterns matches it. Another path
// on the service, another host, or a veqapp page with the same path are all refused.
TEST(DecideBridgeCall, LetsRemoteRowsReachOnlyPagesTheirPatternsName) {
  const PermissionRow remote{.operation = "event:listen",
                             .context = ExecutionContext::remote_pages,
                             .remote_urls = {ORIGIN + "/meeting/*"},
                             .windows = {"main"},
                             .webviews = {}};
  const auto table = table_with(remote);
  const std::vector<std::pair<std::string, BridgeDecision>> cases = {
      {ORIGIN + "/meeting/abc-defg-hij", A},
      {ORIGIN + "/dashboard", R},
      {"https://meet.example.com/meeting/abc", R},
      {"veqapp://localhost/meeting/abc", R},
  };
  for (const auto& [page, decision] : cases) {
    SCOPED_TRACE(page);
    EXPECT_EQ(decide_bridge_call(table, "event:listen", "main", "main", parse_url(page)), decision);
  }
  // With remote_urls cleared the row reaches no page at all, rather than every page.
  auto without_patterns = remote;
  without_patterns.remote_urls.clear();
  EXPECT_EQ(decide_bridge_call(table_with(without_patterns), "event:listen", "main", "main",
                               parse_url(ORIGIN + "/meeting/abc-defg-hij")),
            R);
}

// Once app_commands_declared is true, open_meet needs its own row naming the caller's window. An
// unknown command is then refused instead of let through.
TEST(DecideBridgeCall, LooksUpApplicationCommandsOnceTheApplicationDeclaresThem) {
  const auto launcher = parse_url("veqapp://localhost/");
  const auto table = table_with({.operation = "open_meet",
                                 .context = ExecutionContext::local_pages,
                                 .remote_urls = {},
                                 .windows = {"main"},
                                 .webviews = {}},
                                true);
  EXPECT_EQ(decide_bridge_call(table, "open_meet", "main", "main", launcher), A);
  EXPECT_EQ(decide_bridge_call(table, "open_meet", "other", "other", launcher), R);
  EXPECT_EQ(decide_bridge_call(table, "no_such_command", "main", "main", launcher), R);
}

// Both messages embed the command name verbatim between fixed words.
TEST(BridgeRejections, NameTheCommand) {
  EXPECT_EQ(command_not_allowed_message("open_meet"), "Command open_meet not allowed by ACL");
  EXPECT_EQ(command_not_found_message("frobnicate"), "Command frobnicate not found");
}

// The capability is local only, with no remote URLs and no platform filter. Resolving it yields
// exactly two rows, get_current before event:listen, each limited to window main on local pages.
TEST(ResolvePermissions, GivesTheLocalHomeCapabilityTwoLocalRowsForMain) {
  const auto capability = config::local_home_capability();
  EXPECT_EQ(capability.identifier, "local-home");
  EXPECT_TRUE(capability.local);
  EXPECT_TRUE(capability.remote_urls.empty());
  EXPECT_TRUE(capability.platforms.empty());

  const auto table = config::resolve_permissions({capability});
  EXPECT_FALSE(table.app_commands_declared);
  ASSERT_EQ(table.allowed.size(), 2u);
  EXPECT_EQ(table.allowed[0].operation, "deep-link:get_current");
  EXPECT_EQ(table.allowed[1].operation, "event:listen");
  for (const auto& row : table.allowed) {
    EXPECT_EQ(row.context, ExecutionContext::local_pages);
    EXPECT_EQ(row.windows, std::vector<std::string>{"main"});
    EXPECT_TRUE(row.webviews.empty());
    EXPECT_TRUE(row.remote_urls.empty());
  }
}

// Turning local off and setting remote_urls makes every row a remote_pages row carrying the
// capability's patterns. A platforms list naming a system other than the running one drops the
// capability entirely.
TEST(ResolvePermissions, SplitsLocalAndRemoteGrantsAndSkipsOtherSystems) {
  Capability remote_only = config::local_home_capability();
  remote_only.local = false;
  remote_only.remote_urls = {ORIGIN + "/*"};
  const auto remote_table = config::resolve_permissions({remote_only});
  ASSERT_EQ(remote_table.allowed.size(), 2u);
  for (const auto& row : remote_table.allowed) {
    EXPECT_EQ(row.context, ExecutionContext::remote_pages);
    EXPECT_EQ(row.remote_urls, remote_only.remote_urls);
  }

  Capability elsewhere = config::local_home_capability();
  elsewhere.platforms = {"no-such-system"};
  EXPECT_TRUE(config::resolve_permissions({elsewhere}).allowed.empty());
}

}  // namespace
}  // namespace veq::shell
