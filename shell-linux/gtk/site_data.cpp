#include "shell-linux/gtk/site_data.h"

#include "shell-linux/gio/private_files.h"

namespace veq::gtk {
namespace {

constexpr const char* COOKIE_STORE = "cookies.sqlite";

}  // namespace

glib::GObjectPtr<WebKitWebsiteDataManager> create_site_data_manager(const std::string& identifier) {
  glib::GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  glib::GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  const bool folder_is_private = gio::make_private_folder(data_dir.get());
  glib::GObjectPtr<WebKitWebsiteDataManager> manager(static_cast<WebKitWebsiteDataManager*>(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                   "base-cache-directory", cache_dir.get(), nullptr)));
  // Without a store only the user can read, cookies stay in memory: the person signs in again
  // rather than leave a session where others could take it. The engine's database keeps its
  // file's mode for the journals it writes beside it.
  const std::string store = std::string(data_dir.get()) + "/" + COOKIE_STORE;
  if (folder_is_private && gio::make_private_file(store)) {
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager.get()), store.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  return manager;
}

}  // namespace veq::gtk
