/*
 * On X11 names a window's startup id in its _NET_STARTUP_ID property and then sends the
 * startup-notification remove message to the root window, so the launch counts as complete. Each
 * atom is looked up by name with its own blocking round trip. A missing atom, no X11 connection or
 * an empty id makes it return before anything is sent.
 */
#include "shell-linux/qt/startup_id.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace veq::qt {
namespace {

// Interns with only_if_exists as 0, so the server makes the atom if it lacks it; a failed round
// trip gives XCB_ATOM_NONE, which callers take as a reason to stop.
xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const auto cookie =
      xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  const xcb_atom_t found = reply->atom;
  std::free(reply);
  return found;
}

// The startup-notification message "remove" (freedesktop startup-notification), sent to the
// root window in pieces of 20 bytes, the first of type _NET_STARTUP_INFO_BEGIN.
void send_launch_complete(xcb_connection_t* connection, xcb_window_t root, const std::string& id) {
  std::string message = "remove: ID=\"";
  for (const char c : id) {
    // Quote and backslash are escaped so that an id holding them stays inside the quoted value.
    if (c == '"' || c == '\\') message += '\\';
    message += c;
  }
  message += "\"";
  // The terminating NUL is sent with the message: an id of 8 characters makes 22 bytes, sent as
  // two events of 20 and 2.
  message += '\0';
  const xcb_atom_t begin = atom(connection, "_NET_STARTUP_INFO_BEGIN");
  const xcb_atom_t more = atom(connection, "_NET_STARTUP_INFO");
  if (begin == XCB_ATOM_NONE || more == XCB_ATOM_NONE) return;
  for (std::size_t at = 0; at < message.size(); at += 20) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 8;
    event.window = root;
    event.type = at == 0 ? begin : more;
    // The zero-initialised event leaves the rest of a short last piece as zeros.
    const std::size_t length = std::min<std::size_t>(20, message.size() - at);
    std::memcpy(event.data.data8, message.data() + at, length);
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_PROPERTY_CHANGE,
                   reinterpret_cast<const char*>(&event));
  }
}

}  // namespace

void set_startup_id(QWidget& window, const std::string& id) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection() || id.empty()) return;
  xcb_connection_t* connection = x11->connection();
  const xcb_atom_t property = atom(connection, "_NET_STARTUP_ID");
  const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
  if (property == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
  // Replaces any earlier value; with format 8 the length counts bytes.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      property, utf8, 8, static_cast<uint32_t>(id.size()), id.data());
  const xcb_setup_t* setup = xcb_get_setup(connection);
  const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
  if (screens.rem > 0) send_launch_complete(connection, screens.data->root, id);
  xcb_flush(connection);
}

}  // namespace veq::qt
