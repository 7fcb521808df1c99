/*
 * Builds the site-data notice by setting the refused folder's path between the two Uzbek text
 * parts. With no refused folder there is no notice.
 */
#include "app/site_data_notice.h"

#include <string>
#include <utility>

#include "app/window_texts.h"

namespace veq::app {

std::optional<shell::Notice> site_data_notice(const shell::SiteDataStorage& storage) {
  if (!storage.refused_folder) return std::nullopt;
  std::string text(SITE_DATA_NOT_KEPT_BEFORE);
  // For example, folder "/f" gives the BEFORE text, then "/f", then the AFTER text.
  text.append(*storage.refused_folder).append(SITE_DATA_NOT_KEPT_AFTER);
  return shell::Notice{
      .text = std::move(text), .action_label = {}, .on_action = {}, .on_dismiss = {}};
}

}  // namespace veq::app
