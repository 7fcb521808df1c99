#include "shell-linux/gtk/site_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veq::gtk {
namespace {

constexpr const char* COOKIE_STORE = "cookies.sqlite";
constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr mode_t PRIVATE_FILE = 0600;

// The folder, made or narrowed to the user alone: a folder an earlier version left open to
// others is closed, whatever the umask.
bool private_folder(const char* path) {
  if (g_mkdir_with_parents(path, PRIVATE_FOLDER) != 0) return false;
  struct stat status {};
  if (lstat(path, &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
    return false;
  }
  return (status.st_mode & 0777) == PRIVATE_FOLDER || chmod(path, PRIVATE_FOLDER) == 0;
}

// The store's file, made before the engine opens it so that it starts as the user's alone; the
// engine's database keeps its file's mode for the journals it writes beside it. A link in its
// place is not followed.
bool private_file(const std::string& path) {
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, PRIVATE_FILE);
  if (file < 0) return false;
  const bool narrowed = fchmod(file, PRIVATE_FILE) == 0;
  close(file);
  return narrowed;
}

}  // namespace

glib::GObjectPtr<WebKitWebsiteDataManager> create_site_data_manager(const std::string& identifier) {
  glib::GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  glib::GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  const bool folder_is_private = private_folder(data_dir.get());
  glib::GObjectPtr<WebKitWebsiteDataManager> manager(static_cast<WebKitWebsiteDataManager*>(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data_dir.get(),
                   "base-cache-directory", cache_dir.get(), nullptr)));
  // Without a store only the user can read, cookies stay in memory: the person signs in again
  // rather than leave a session where others could take it.
  const std::string store = std::string(data_dir.get()) + "/" + COOKIE_STORE;
  if (folder_is_private && private_file(store)) {
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager.get()), store.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  return manager;
}

}  // namespace veq::gtk
