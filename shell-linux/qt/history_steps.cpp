/*
 * Finds the history entry that a back or forward step lands on, passing over browser pages. The
 * same search answers whether a step exists and takes the step.
 */
#include "shell-linux/qt/history_steps.h"

#include <QtWebEngineCore/QWebEngineHistory>

#include <optional>
#include <string>

#include "shell/history_steps.h"

namespace veq::qt {
namespace {

// The index in the history of the entry the step goes to.
std::optional<int> step_index(QWebEngineView& view, const std::vector<url::Url>& browser_pages,
                              HistoryDirection direction) {
  QWebEngineHistory* history = view.history();
  // The enum's values are the step itself: -1 for back and 1 for forward.
  const int step = static_cast<int>(direction);
  std::vector<int> indexes;
  std::vector<std::string> addresses;
  // Walks outward from the current entry. For example, with current index 2 of 5, going back lists
  // 1 and 0, and going forward lists 3 and 4.
  for (int i = history->currentItemIndex() + step; i >= 0 && i < history->count(); i += step) {
    indexes.push_back(i);
    addresses.push_back(history->itemAt(i).url().toString(QUrl::FullyEncoded).toStdString());
  }
  // history_step returns a position among the listed addresses, and indexes maps it back to the
  // history's own index.
  const auto found = shell::history_step(addresses, browser_pages);
  if (!found) return std::nullopt;
  return indexes[*found];
}

}  // namespace

bool can_step_history(QWebEngineView& view, const std::vector<url::Url>& browser_pages,
                      HistoryDirection direction) {
  return step_index(view, browser_pages, direction).has_value();
}

std::optional<QUrl> step_history(QWebEngineView& view, const std::vector<url::Url>& browser_pages,
                                 HistoryDirection direction) {
  // The search is run again here rather than reused, so it matches the history as it is now.
  const auto index = step_index(view, browser_pages, direction);
  if (!index) return std::nullopt;
  const auto item = view.history()->itemAt(*index);
  view.history()->goToItem(item);
  return item.url();
}

}  // namespace veq::qt
