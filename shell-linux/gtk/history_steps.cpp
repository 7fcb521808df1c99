/*
 * Takes one step back or forward through a web view's history while passing over browser pages.
 * All entries that way are gathered with their addresses, shell::history_step picks the one to
 * land on, and step_history goes there.
 */
#include "shell-linux/gtk/history_steps.h"

#include <string>
#include <vector>

#include "shell/history_steps.h"

namespace veq::gtk {

WebKitBackForwardListItem* history_step_item(WebKitWebView* view, const BrowserPages& browser_pages,
                                             HistoryDirection direction) {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view);
  const int step = static_cast<int>(direction);
  std::vector<WebKitBackForwardListItem*> items;
  std::vector<std::string> addresses;
  // The enum value is the offset, so n runs -1, -2, … back or 1, 2, … forward until the list has
  // no nth item.
  for (int n = step;
       WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, n);
       n += step) {
    const char* address = webkit_back_forward_list_item_get_uri(item);
    items.push_back(item);
    // An entry without an address is kept as an empty string, so addresses stays index-aligned
    // with items.
    addresses.emplace_back(address ? address : "");
  }
  std::vector<url::Url> pages;
  for (const auto& browser_page : browser_pages) pages.push_back(browser_page.page);
  const auto index = shell::history_step(addresses, pages);
  // The index counts from the nearest entry that way, so 0 is one step.
  return index ? items[*index] : nullptr;
}

bool step_history(WebKitWebView* view, const BrowserPages& browser_pages,
                  HistoryDirection direction) {
  WebKitBackForwardListItem* item = history_step_item(view, browser_pages, direction);
  if (item) webkit_web_view_go_to_back_forward_list_item(view, item);
  return item != nullptr;
}

}  // namespace veq::gtk
