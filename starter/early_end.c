/*
 * Installs one handler that exits at once with status 0 on SIGTERM, SIGHUP or SIGINT.
 */
#include "starter/early_end.h"

#include <signal.h>
#include <string.h>
#include <unistd.h>

static void end_now(int signal_number) {
  (void)signal_number;
  _exit(0);  // async-signal-safe; nothing is flushed, as nothing has been written
}

void veq_end_early_starts_on_signals(void) {
  struct sigaction action;
  // Zeroed, so sa_flags is 0: neither SA_RESTART nor SA_SIGINFO.
  memset(&action, 0, sizeof action);
  action.sa_handler = end_now;
  sigemptyset(&action.sa_mask);
  static const int signals[] = {SIGTERM, SIGHUP, SIGINT};
  for (size_t i = 0; i < G_N_ELEMENTS(signals); ++i) sigaction(signals[i], &action, NULL);
}
