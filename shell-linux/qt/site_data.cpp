#include "shell-linux/qt/site_data.h"

#include <glib.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "base/glib_ptr.h"
#include "shell-linux/gio/private_folder.h"
#include "shell-linux/gio/site_folders.h"

namespace veq::qt {
namespace {

// The engine's cookie store, a database in the profile's folder.
constexpr const char* COOKIE_STORE = "Cookies";

}  // namespace

SiteDataProfile create_site_data_profile(const std::string& identifier, QObject* parent) {
  const gio::SiteFolders folders = gio::make_site_folders(identifier);
  const std::string& data = folders.data;
  const std::string& cache = folders.cache;
  SiteDataProfile site_data{
      .profile = nullptr, .storage = {.refused_folder = folders.refused}, .scratch_folder = {}};
  // Others could read or plant what the engine would write there: a profile with no name keeps
  // nothing on disk, and the person signs in again next time rather than leave a session where
  // others could take it.
  if (site_data.storage.refused_folder) {
    site_data.profile = new QWebEngineProfile(parent);
    // Even so the engine makes empty folders under the profile's path, by default inside the
    // refused folder: they go to a folder of this run that only the user may enter. Only where
    // none can be made do they stay where the engine puts them; nothing of the pages goes there.
    glib::GCharPtr scratch(g_build_filename(g_get_user_runtime_dir(), "veq-meet-XXXXXX", nullptr));
    if (g_mkdtemp_full(scratch.get(), 0700)) {
      site_data.scratch_folder = scratch.get();
      site_data.profile->setPersistentStoragePath(QString::fromStdString(site_data.scratch_folder));
    }
    return site_data;
  }
  auto* profile = new QWebEngineProfile(QString::fromStdString(identifier), parent);
  profile->setPersistentStoragePath(QString::fromStdString(data));
  profile->setCachePath(QString::fromStdString(cache));
  // Without a store only the user can read, cookies stay in memory. Session cookies are never
  // restored.
  const bool store_is_private = gio::make_private_file(data + "/" + COOKIE_STORE);
  profile->setPersistentCookiesPolicy(store_is_private ? QWebEngineProfile::AllowPersistentCookies
                                                       : QWebEngineProfile::NoPersistentCookies);
  site_data.profile = profile;
  return site_data;
}

void remove_scratch_folder(const std::string& folder) {
  if (folder.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace veq::qt
