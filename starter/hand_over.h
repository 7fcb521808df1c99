#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

// Hands this copy's argument list, working directory and launcher's activation token over to a
// running copy of the application `identifier` on `bus`, in one call, and stores its answer in
// `status`. False when no copy took it: none owns the name (none is started for the call), or
// any other failure. Nothing of this copy changes either way.
gboolean veq_hand_over_to_running_copy(GDBusConnection* bus, const char* identifier, int argc,
                                       char** argv, int* status);

G_END_DECLS
