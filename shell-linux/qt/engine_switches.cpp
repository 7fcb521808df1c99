/*
 * Without a GPU render node, the engine starts with --disable-gpu; otherwise with no switches.
 */
#include "shell-linux/qt/engine_switches.h"

#include "shell-linux/gio/gpu_render_node.h"

namespace veq::qt {

bool draws_in_software() { return !gio::has_gpu_render_node(); }

std::vector<std::string> engine_switches() {
  if (draws_in_software()) return {"--disable-gpu"};
  return {};
}

}  // namespace veq::qt
