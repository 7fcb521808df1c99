#include "shell-linux/qt/site_data.h"

#include <glib.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "base/glib_ptr.h"
#include "shell-linux/gio/private_folder.h"

namespace veq::qt {
namespace {

// The engine's cookie store, a database in the profile's folder.
constexpr const char* COOKIE_STORE = "Cookies";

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

SiteDataProfile create_site_data_profile(const std::string& identifier, QObject* parent) {
  const std::string data = in_folder(g_get_user_data_dir(), identifier);
  const std::string cache = in_folder(g_get_user_cache_dir(), identifier);
  SiteDataProfile site_data{.profile = nullptr,
                            .storage = {.refused_folder = refused_folder(data, cache)},
                            .scratch_folder = {}};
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
