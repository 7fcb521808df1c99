/*
 * Opens an address with the desktop's default handler through GIO, returning GLib's message on
 * failure.
 */
#include "shell-linux/gio/default_browser.h"

#include <gio/gio.h>

#include "base/glib_ptr.h"

namespace veq::gio {

shell::Status open_in_default_browser(const std::string& address) {
  glib::ErrorSlot error;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, error.out())) {
    return shell::Error{error.message()};
  }
  return {};
}

}  // namespace veq::gio
