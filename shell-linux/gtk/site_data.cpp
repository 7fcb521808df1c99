#include "shell-linux/gtk/site_data.h"

#include <optional>

#include "shell-linux/gio/private_folder.h"

namespace veq::gtk {
namespace {

constexpr const char* COOKIE_STORE = "cookies.sqlite";

std::string in_folder(const gchar* base, const std::string& identifier) {
  glib::GCharPtr path(g_build_filename(base, identifier.c_str(), nullptr));
  return path.get();
}

// The first of the folders that cannot be made the user's alone, as a person reads its path.
std::optional<std::string> refused_folder(const std::string& data, const std::string& cache) {
  for (const auto* folder : {&data, &cache}) {
    if (!gio::make_private_folder(*folder)) {
      glib::GCharPtr shown(g_filename_display_name(folder->c_str()));
      return std::string(shown.get());
    }
  }
  return std::nullopt;
}

}  // namespace

SiteDataManager create_site_data_manager(const std::string& identifier) {
  const std::string data = in_folder(g_get_user_data_dir(), identifier);
  const std::string cache = in_folder(g_get_user_cache_dir(), identifier);
  SiteDataManager site_data{.manager = {},
                            .storage = {.refused_folder = refused_folder(data, cache)}};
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
