/*
 * Finds the program's folder by reading the /proc/self/exe link.
 */
#include "shell-linux/gio/executable_directory.h"

#include <filesystem>

namespace veq::gio {

std::string executable_directory() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  // A failed read falls back to ".".
  return error ? std::string(".") : path.parent_path().string();
}

}  // namespace veq::gio
