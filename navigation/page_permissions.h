#pragma once

#include "shell/setup.h"

namespace veq::navigation {

// Camera, microphone and the list of capture devices, which meetings need, only for the
// service's own pages; a capture of the screen or of a window for no page, since nothing here
// offers one. A request whose page is unknown is refused.
bool allow_media(const shell::MediaRequest& request);

// Downloads are offered to the user, who chooses where they go, only when the service's own
// page started them; every other download is cancelled.
bool allow_download(const shell::PageRequest& request);

}  // namespace veq::navigation
