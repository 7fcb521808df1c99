#pragma once

#include <glib.h>

#include "shell/setup.h"

namespace veq::gtk {

// What the engine's error for a failed load of the main frame means for the program.
shell::LoadError classify_load_error(const GError* error);

// Whether the engine refused the address the load was led to (it names that address as the
// failing one), rather than failing to load the address it was given.
bool is_refused_destination(const GError* error);

}  // namespace veq::gtk
