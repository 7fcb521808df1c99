#include "app/media_notice.h"

#include <string>
#include <utility>

#include "app/window_texts.h"
#include "navigation/meet_addresses.h"
#include "shell/local_pages.h"

namespace veq::app {

std::optional<url::Url> room_for_browser(std::optional<shell::EngineFeatures> features,
                                         const url::Url& page) {
  if (!features || features->webrtc) return std::nullopt;
  // A room page whose address names no room has nothing to hand over.
  return navigation::browser_room_of_page(page);
}

namespace {

void open_in_browser_instead(const shell::AppHandle& app, const std::string& window_label,
                             const url::Url& room) {
  // Without the browser the room stays where it is, the notice with it.
  if (!app.open_in_browser(room)) return;
  // The window lets the room go, so that its microphone is not held beside the browser's.
  if (auto window = app.window(window_label))
    static_cast<void>(window->navigate(shell::asset_root_url()));
}

}  // namespace

std::optional<shell::Notice> MediaNotice::notice_for(const shell::AppHandle& app,
                                                     const std::string& window_label,
                                                     const url::Url& page) {
  auto room = room_for_browser(app.engine_features(), page);
  if (!room || room->href() != dismissed_room_) dismissed_room_.reset();
  if (!room || dismissed_room_) return std::nullopt;
  return shell::Notice{
      .text = std::string(MEDIA_NOTICE_TEXT),
      .action_label = std::string(MEDIA_NOTICE_ACTION),
      .on_action = [app, window_label,
                    room = *room] { open_in_browser_instead(app, window_label, room); },
      .on_dismiss =
          [weak = weak_from_this(), href = room->href()] {
            if (auto self = weak.lock()) self->dismissed_room_ = href;
          },
  };
}

}  // namespace veq::app
