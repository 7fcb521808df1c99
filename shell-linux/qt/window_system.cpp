/*
 * Checks, before Qt looks, that a window system can be reached. A Wayland compositor counts only
 * when a connection to its socket succeeds. An X server counts whenever DISPLAY is non-empty, with
 * no connection attempted. When neither holds, the error names both variables as the process sees
 * them.
 */
#include "shell-linux/qt/window_system.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace veq::qt {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool takes_connection(const std::string& path) {
  sockaddr_un address{};
  // The path is copied with its terminating NUL, so it must be at least one byte shorter than
  // sun_path.
  if (path.empty() || path.size() >= sizeof(address.sun_path)) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket_fd < 0) return false;
  const bool connected =
      connect(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  // Only whether connect succeeded matters, so the socket is closed straight away.
  close(socket_fd);
  return connected;
}

bool wayland_compositor_answers() {
  const std::string name = variable("WAYLAND_DISPLAY");
  if (name.empty()) return false;
  if (name.front() == '/') return takes_connection(name);
  const std::string folder = variable("XDG_RUNTIME_DIR");
  return !folder.empty() && takes_connection(folder + "/" + name);
}

// Unlike variable, an unset variable prints as "(unset)", so the message tells a missing variable
// from an empty one.
std::string shown(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

}  // namespace

shell::Status find_window_system() {
  if (wayland_compositor_answers() || !variable("DISPLAY").empty()) return {};
  return shell::Error{"cannot open display: WAYLAND_DISPLAY=" + shown("WAYLAND_DISPLAY") +
                      ", DISPLAY=" + shown("DISPLAY")};
}

}  // namespace veq::qt
