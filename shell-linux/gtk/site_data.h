#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "base/glib_ptr.h"
#include "shell/setup.h"

namespace veq::gtk {

struct SiteDataManager {
  glib::GObjectPtr<WebKitWebsiteDataManager> manager;
  shell::SiteDataStorage storage;
};

// Where the engine keeps the service's site data: local storage, IndexedDB and, in a store of
// their own, cookies, under the user's data folder for the program (`identifier`), and its
// caches under the user's cache folder for the program, both of which only the user may enter.
// Cookies with an expiry outlive the program; the others end with it. Where either folder
// cannot be made the user's alone, the engine keeps everything in memory for this run, and the
// storage names that folder.
SiteDataManager create_site_data_manager(const std::string& identifier);

}  // namespace veq::gtk
