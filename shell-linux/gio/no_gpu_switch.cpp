/*
 * Sets the switch only when there is no GPU render node and no user value, and unsets only what it
 * set.
 */
#include "shell-linux/gio/no_gpu_switch.h"

#include <glib.h>

#include "shell-linux/gio/gpu_render_node.h"

namespace veq::gio {

NoGpuSwitch::NoGpuSwitch(const char* name, const char* value) {
  if (has_gpu_render_node() || g_getenv(name)) return;
  if (g_setenv(name, value, FALSE)) given_ = name;
}

NoGpuSwitch::~NoGpuSwitch() {
  if (given_) g_unsetenv(given_);
}

}  // namespace veq::gio
