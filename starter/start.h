#pragma once

#include <glib.h>

G_BEGIN_DECLS

// A start of the program: hands the command line to a running copy of the application
// `identifier` and returns its answer; or, when none takes it, registers the application on the
// session bus and, as the first copy, loads the application module at `module_path` and runs
// it. A copy that loses a race for the name hands over through the registration instead. What
// cannot be started aborts with "VEQ Meet ishga tushmadi" and the reason on standard error.
int veq_start(const char* identifier, const char* module_path, int argc, char** argv);

G_END_DECLS
