/*
 * Makes a folder or file belong to the effective user alone, and refuses a link in its place.
 */
#include "shell-linux/gio/private_files.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veq::gio {
namespace {

constexpr mode_t PRIVATE_FOLDER = 0700;
constexpr mode_t PRIVATE_FILE = 0600;

}  // namespace

bool make_private_folder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), PRIVATE_FOLDER) != 0) return false;
  struct stat status {};
  // lstat, not stat, so that a symbolic link is not taken for a directory here and is refused.
  if (lstat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) {
    return false;
  }
  // Only the mode that differs is changed: an existing 0755 folder is narrowed to 0700, and one
  // already 0700 is left as it is.
  return (status.st_mode & 0777) == PRIVATE_FOLDER || chmod(path.c_str(), PRIVATE_FOLDER) == 0;
}

bool make_private_file(const std::string& path) {
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, PRIVATE_FILE);
  if (file < 0) return false;
  const bool narrowed = fchmod(file, PRIVATE_FILE) == 0;
  close(file);
  return narrowed;
}

}  // namespace veq::gio
