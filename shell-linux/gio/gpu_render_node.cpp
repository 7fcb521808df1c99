/*
 * Scans /dev/dri once for a renderD entry and keeps the answer for the process's life.
 */
#include "shell-linux/gio/gpu_render_node.h"

#include <filesystem>

namespace veq::gio {

bool has_gpu_render_node() {
  static const bool found = [] {
    std::error_code error;
    // A missing folder or an error mid-scan counts as no render node.
    for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end;
         it.increment(error)) {
      if (it->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
  }();
  return found;
}

}  // namespace veq::gio
