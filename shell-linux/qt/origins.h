#pragma once

#include <QtCore/QUrl>

#include <optional>

#include "url/url.h"

namespace veq::qt {

// Whether the origin the engine names (a request's initiator, a permission's asker) is the
// origin of `page`. The engine gives the program's own schemes origins of scheme, host and
// port, as it does the web's, so those three are compared; an address without a host is of
// nobody's origin.
bool is_origin_of(const QUrl& origin, const std::optional<url::Url>& page);

}  // namespace veq::qt
