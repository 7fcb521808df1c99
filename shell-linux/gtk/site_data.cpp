#include "shell-linux/gtk/site_data.h"

#include <optional>

#include "shell-linux/gio/private_folder.h"
#include "shell-linux/gio/site_folders.h"

namespace veq::gtk {
namespace {

constexpr const char* COOKIE_STORE = "cookies.sqlite";

}  // namespace

SiteDataManager create_site_data_manager(const std::string& identifier) {
  const gio::SiteFolders folders = gio::make_site_folders(identifier);
  const std::string& data = folders.data;
  const std::string& cache = folders.cache;
  SiteDataManager site_data{.manager = {}, .storage = {.refused_folder = folders.refused}};
  // Others could read or plant what the engine would write there: nothing goes to disk, and the
  // person signs in again next time rather than leave a session where others could take it.
  if (site_data.storage.refused_folder) {
    site_data.manager.reset(webkit_website_data_manager_new_ephemeral());
    return site_data;
  }
  site_data.manager.reset(static_cast<WebKitWebsiteDataManager*>(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                   "base-cache-directory", cache.c_str(), nullptr)));
  // Without a store only the user can read, cookies stay in memory.
  const std::string store = data + "/" + COOKIE_STORE;
  if (gio::make_private_file(store)) {
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(site_data.manager.get()), store.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  return site_data;
}

}  // namespace veq::gtk
