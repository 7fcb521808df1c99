#include "shell-linux/qt/renderer_end.h"

#include <signal.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace veq::qt {

shell::Status end_renderer(QWebEnginePage& page) {
  // The engine names the process it runs the page in, or none while it has not started one.
  const qint64 pid = page.renderProcessPid();
  if (pid <= 0) return shell::Error{"the page has no renderer process"};
  if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
    return shell::Error{std::string("the renderer could not be ended: ") + std::strerror(errno)};
  }
  return {};
}

}  // namespace veq::qt
