#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

namespace veq::gio {

// Keeps the screen from blanking and the computer from suspending while asked to: through the
// desktop's inhibit portal where one answers, and the freedesktop screen saver's interface
// otherwise; where neither answers, nothing, and nobody is told. At most one inhibition is held,
// or on its way, at any time. Every call to the desktop is asynchronous. Main thread.
class ScreenInhibitor {
 public:
  // bus: the session bus connection the requests go over, or none (nothing is ever asked);
  // application_id names the program to the screen saver.
  ScreenInhibitor(GDBusConnection* bus, std::string application_id);
  ScreenInhibitor(const ScreenInhibitor&) = delete;
  ScreenInhibitor& operator=(const ScreenInhibitor&) = delete;
  ~ScreenInhibitor();

  // Wanted from now on, for this reason; one held already stays as it is.
  void inhibit(const std::string& reason);
  // Not wanted any more: what is held is released, what is on its way is released on arrival.
  void release();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace veq::gio
