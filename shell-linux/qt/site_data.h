#pragma once

#include <QtWebEngineCore/QWebEngineProfile>

#include <string>

namespace veq::qt {

// The engine's profile for the service's site data: local storage, IndexedDB and cookies under
// the user's data folder for the program (`identifier`), which only the user may enter, and the
// cache under the user's cache folder. Cookies with an expiry outlive the program; the others
// end with it.
QWebEngineProfile* create_site_data_profile(const std::string& identifier, QObject* parent);

}  // namespace veq::qt
