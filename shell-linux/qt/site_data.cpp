#include "shell-linux/qt/site_data.h"

#include <glib.h>

#include "base/glib_ptr.h"
#include "shell-linux/gio/private_files.h"

namespace veq::qt {
namespace {

// The engine's cookie store, a database in the profile's folder.
constexpr const char* COOKIE_STORE = "Cookies";

}  // namespace

QWebEngineProfile* create_site_data_profile(const std::string& identifier, QObject* parent) {
  glib::GCharPtr data_dir(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  glib::GCharPtr cache_dir(g_build_filename(g_get_user_cache_dir(), identifier.c_str(), nullptr));
  const std::string data(data_dir.get());
  const bool folder_is_private = gio::make_private_folder(data);
  auto* profile = new QWebEngineProfile(QString::fromStdString(identifier), parent);
  profile->setPersistentStoragePath(QString::fromStdString(data));
  profile->setCachePath(QString::fromUtf8(cache_dir.get()));
  // Without a store only the user can read, cookies stay in memory: the person signs in again
  // rather than leave a session where others could take it. Session cookies are never restored.
  const bool store_is_private =
      folder_is_private && gio::make_private_file(data + "/" + COOKIE_STORE);
  profile->setPersistentCookiesPolicy(store_is_private ? QWebEngineProfile::AllowPersistentCookies
                                                       : QWebEngineProfile::NoPersistentCookies);
  return profile;
}

}  // namespace veq::qt
