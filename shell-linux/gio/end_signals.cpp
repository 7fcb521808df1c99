/*
 * Installs GLib Unix signal sources so that each ending signal asks the runtime, from the main
 * loop, to exit with status 0.
 */
#include "shell-linux/gio/end_signals.h"

#include <glib-unix.h>

#include <csignal>

#include "shell-linux/gio/runtime.h"

namespace veq::gio {

void end_in_order_on_signals(const std::shared_ptr<Runtime>& runtime) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    g_unix_signal_add_full(
        G_PRIORITY_DEFAULT, signal,
        [](gpointer data) -> gboolean {
          (*static_cast<std::shared_ptr<Runtime>*>(data))->request_exit(0);
          return G_SOURCE_CONTINUE;
        },
        new std::shared_ptr<Runtime>(runtime),
        [](gpointer data) { delete static_cast<std::shared_ptr<Runtime>*>(data); });
  }
}

}  // namespace veq::gio
