#pragma once

#include <QtWebEngineCore/QWebEngineProfile>

#include <string>

#include "shell/setup.h"

namespace veq::qt {

struct SiteDataProfile {
  QWebEngineProfile* profile;
  shell::SiteDataStorage storage;
  // The folder of this run alone where a profile that keeps nothing still has the engine make
  // its empty folders; removed once the profile has ended (remove_scratch_folder).
  std::string scratch_folder;
};

// The engine's profile for the service's site data: local storage, IndexedDB and cookies under
// the user's data folder for the program (`identifier`), and the cache under the user's cache
// folder for the program, both of which only the user may enter. Cookies with an expiry outlive
// the program; the others end with it. Where either folder cannot be made the user's alone, the
// profile keeps everything in memory for this run, and the storage names that folder.
SiteDataProfile create_site_data_profile(const std::string& identifier, QObject* parent);

void remove_scratch_folder(const std::string& folder);

}  // namespace veq::qt
