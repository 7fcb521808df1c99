#include "shell-linux/gio/private_folder.h"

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
  // Decided on the folder opened once, without following a link, so that what is checked is
  // what gets narrowed.
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return false;
  struct stat status {};
  const bool own = fstat(folder, &status) == 0 && status.st_uid == geteuid();
  const bool narrowed =
      own && ((status.st_mode & 07777) == PRIVATE_FOLDER || fchmod(folder, PRIVATE_FOLDER) == 0);
  close(folder);
  return narrowed;
}

bool make_private_file(const std::string& path) {
  const int file = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, PRIVATE_FILE);
  if (file < 0) return false;
  const bool narrowed = fchmod(file, PRIVATE_FILE) == 0;
  close(file);
  return narrowed;
}

}  // namespace veq::gio
