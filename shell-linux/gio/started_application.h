#pragma once

#include <gio/gio.h>

#include <optional>

namespace veq::gio {

// The application that the starter registered on the session bus for this process, and the
// process's own arguments: what the program runs with.
struct StartedApplication {
  GApplication* application = nullptr;  // the starter's, alive until the process ends
  int argc = 0;
  char** argv = nullptr;
};

// Called once, by the module's entry point, before the program runs. From then on the tokens of
// the requests the application receives are offered to the windows (activation_token.h).
void adopt_started_application(StartedApplication started);

// What was adopted, once; nothing when no application was started for this process.
std::optional<StartedApplication> take_started_application();

}  // namespace veq::gio
