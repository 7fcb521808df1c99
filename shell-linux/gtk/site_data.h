#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "base/glib_ptr.h"

namespace veq::gtk {

// Where the engine keeps the service's site data: local storage, IndexedDB and, in a store of
// their own, cookies, under the user's data folder for the program (`identifier`), which only
// the user may enter. Cookies with an expiry outlive the program; the others end with it.
glib::GObjectPtr<WebKitWebsiteDataManager> create_site_data_manager(const std::string& identifier);

}  // namespace veq::gtk
