#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace veq::gio {
class Runtime;
}  // namespace veq::gio

namespace veq::gtk {

class WebWindow;

// Decides and answers one bridge call; false when the message is not a bridge call.
bool handle_bridge_message(const std::shared_ptr<gio::Runtime>& runtime,
                           const std::shared_ptr<WebWindow>& window, WebKitUserMessage* message);

}  // namespace veq::gtk
