#pragma once

#include <memory>
#include <optional>
#include <string>

#include "shell/app_handle.h"
#include "shell/engine_features.h"
#include "shell/notice.h"
#include "shell/window.h"
#include "url/url.h"

namespace veq::app {

// Where a room shown in the window has to go instead when the engine cannot carry its calls:
// the room's browser address, for a room page of the service on an engine known to lack WebRTC;
// nothing for any other page, and nothing while the engine has not answered.
std::optional<url::Url> room_for_browser(std::optional<shell::EngineFeatures> features,
                                         const url::Url& page);

// The notice a page of a window needs: on a room that needs the browser the notice offers it;
// its action opens the room there and brings the window back to the launcher. A notice the user
// closed stays closed while the window remains on that room.
class MediaNotice : public std::enable_shared_from_this<MediaNotice> {
 public:
  // The notice for the page the window now shows, or nothing.
  std::optional<shell::Notice> notice_for(const shell::AppHandle& app,
                                          const std::string& window_label, const url::Url& page);

 private:
  std::optional<std::string> dismissed_room_;
};

}  // namespace veq::app
