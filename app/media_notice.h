#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "shell/app_handle.h"
#include "shell/engine_features.h"
#include "shell/window.h"
#include "url/url.h"

namespace veq::app {

inline constexpr std::string_view MEDIA_NOTICE_TEXT =
    "Bu kompyuterda video aloqa ilova ichida ishlamaydi.";
inline constexpr std::string_view MEDIA_NOTICE_ACTION = "Uchrashuvni brauzerda ochish";

// Where a room shown in the window has to go instead when the engine cannot carry its calls:
// the room's browser address, for a room page of the service on an engine known to lack WebRTC;
// nothing for any other page, and nothing while the engine has not answered.
std::optional<url::Url> room_for_browser(std::optional<shell::EngineFeatures> features,
                                         const url::Url& page);

// Keeps a window's notice in step with the page it shows: on a room that needs the browser the
// notice offers it; its action opens the room there and brings the window back to the launcher.
// A notice the user closed stays closed while the window remains on that room.
class MediaNotice : public std::enable_shared_from_this<MediaNotice> {
 public:
  void page_shown(shell::AppHandle app, shell::Window& window, const url::Url& page);

 private:
  std::optional<std::string> dismissed_room_;
};

}  // namespace veq::app
