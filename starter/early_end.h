#pragma once

#include <glib.h>

G_BEGIN_DECLS

// Until the program's event loop takes them over, the signals with which a desktop session, a
// service manager or a terminal ends a program (SIGTERM, SIGHUP, SIGINT) end this start at once,
// with the status of an orderly end, 0: whatever a start is held up by (the session bus, a
// running copy that does not answer the hand-over, the display), it has made nothing yet that
// needs putting in order. Set first, before anything that can take time.
void veq_end_early_starts_on_signals(void);

G_END_DECLS
