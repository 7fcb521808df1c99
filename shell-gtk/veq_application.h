#pragma once

#include <gio/gio.h>

namespace veq::gtk {

// GApplication that carries the activation token of a request between copies and picks it up
// from every request it receives, whether a second start, a link or an activation.
GApplication* new_application(const char* identifier, GApplicationFlags flags);

}  // namespace veq::gtk
