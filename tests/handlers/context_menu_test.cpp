/*
 * Checks context_menu_items, which keeps those of the engine's offered menu actions that suit the
 * current page and gives each one a label. The labels helper reduces the items to their label
 * strings, so each case compares as a list of words. ContextMenuOnTheWindow confirms that the
 * setup installs this same behaviour as the window's context-menu hook.
 */
#include "app/context_menu.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/handlers/main_window_fixture.h"
#include "tests/handlers/test_addresses.h"

namespace veq::app {
namespace {

using shell::MenuAction;
using testing::LAUNCHER;
using testing::ORIGIN;
using testing::parse_url;
using testing::room;

// All seven actions in one list, so each case of the first test shows which of them a page keeps.
const std::vector<MenuAction> EVERYTHING = {
    MenuAction::back, MenuAction::forward, MenuAction::reload,    MenuAction::cut,
    MenuAction::copy, MenuAction::paste,   MenuAction::select_all};

// Copies only the labels, in item order, discarding the actions.
std::vector<std::string> labels(const std::optional<url::Url>& page,
                                const std::vector<MenuAction>& offered) {
  std::vector<std::string> shown;
  const auto items = context_menu_items(page, offered);
  for (std::size_t i = 0; i < items.size(); ++i) shown.push_back(items[i].label);
  return shown;
}

// Launcher pages keep only the four editing actions, and service pages on the default https origin
// keep all seven. Another port, plain http on the service host, a foreign site or no known page
// gives an empty menu.
TEST(ContextMenu, EditingOnTheLauncherHistoryTooOnTheServiceNothingElsewhere) {
  const std::vector<std::string> editing = {"Kesib olish", "Nusxa olish", "Joylash",
                                            "Hammasini belgilash"};
  const std::vector<std::string> all = {
      "Orqaga",      "Oldinga", "Qayta yuklash",      "Kesib olish",
      "Nusxa olish", "Joylash", "Hammasini belgilash"};
  const std::vector<std::pair<std::optional<std::string>, std::vector<std::string>>> cases = {
      {LAUNCHER, editing},
      {LAUNCHER + "index.html", editing},
      {room("abc-defg-hij"), all},
      {ORIGIN + "/dashboard", all},
      {ORIGIN + ":8443/dashboard", {}},
      {"http://" + testing::HOST + "/dashboard", {}},
      {"https://foreign.example/", {}},
      {std::nullopt, {}},
  };
  for (const auto& [page, expected] : cases) {
    SCOPED_TRACE(page.value_or("(none)"));
    // A case without a page passes std::nullopt, the state in which the window's address is
    // unknown.
    EXPECT_EQ(labels(page ? std::optional(parse_url(*page)) : std::nullopt, EVERYTHING), expected);
  }
}

// Items follow the engine's offered order, not the order of EVERYTHING, and only offered actions
// appear. On the launcher an offered back action is filtered out, leaving no items.
TEST(ContextMenu, OnlyWhatTheEngineOffersInItsOrderEachWithItsAction) {
  const std::vector<MenuAction> offered = {MenuAction::paste, MenuAction::reload, MenuAction::copy};
  const auto items = context_menu_items(parse_url(ORIGIN + "/dashboard"), offered);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].action, MenuAction::paste);
  EXPECT_EQ(items[1].action, MenuAction::reload);
  EXPECT_EQ(items[1].label, "Qayta yuklash");
  EXPECT_EQ(items[2].action, MenuAction::copy);
  EXPECT_TRUE(context_menu_items(parse_url(LAUNCHER), {MenuAction::back}).empty());
}

// The setup gives the window this menu.
class ContextMenuOnTheWindow : public testing::MainWindowTest {};

// Four items on the launcher is the editing set from the first test, which ties the hook to
// context_menu_items.
TEST_F(ContextMenuOnTheWindow, IsTheSetupsHook) {
  ASSERT_TRUE(recipe().context_menu_hook);
  EXPECT_EQ(recipe().context_menu_hook(parse_url(LAUNCHER), EVERYTHING).size(), 4u);
}

}  // namespace
}  // namespace veq::app
