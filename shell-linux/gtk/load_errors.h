#pragma once

#include <glib.h>

#include "shell/setup.h"

namespace veq::gtk {

// What the engine's error for a failed load of the main frame means for the program.
shell::LoadError classify_load_error(const GError* error);

}  // namespace veq::gtk
