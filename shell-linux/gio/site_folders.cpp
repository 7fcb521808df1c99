/*
 * Builds the data and cache folders for the identifier under the user's data and cache folders and
 * makes each one private, reporting the first that fails.
 */
#include "shell-linux/gio/site_folders.h"

#include <glib.h>

#include "base/glib_ptr.h"
#include "shell-linux/gio/private_folder.h"

namespace veq::gio {
namespace {

std::string in_folder(const gchar* base, const std::string& identifier) {
  glib::GCharPtr path(g_build_filename(base, identifier.c_str(), nullptr));
  return path.get();
}

}  // namespace

SiteFolders make_site_folders(const std::string& identifier) {
  SiteFolders folders{.data = in_folder(g_get_user_data_dir(), identifier),
                      .cache = in_folder(g_get_user_cache_dir(), identifier),
                      .refused = std::nullopt};
  // Stops at the first refusal, so when the data folder is refused the cache folder is not
  // attempted.
  for (const auto* folder : {&folders.data, &folders.cache}) {
    if (!make_private_folder(*folder)) {
      glib::GCharPtr shown(g_filename_display_name(folder->c_str()));
      folders.refused = shown.get();
      break;
    }
  }
  return folders;
}

}  // namespace veq::gio
