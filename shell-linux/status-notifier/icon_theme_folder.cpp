/*
 * Finds the folder of an icon theme shipped beside the program. It looks for
 * share/icons/hicolor/<size>/apps/<icon_name>.png under any size folder and returns the
 * share/icons folder, not the hicolor theme folder.
 */
#include "shell-linux/status-notifier/icon_theme_folder.h"

#include <glib.h>

#include <memory>

#include "base/glib_ptr.h"

namespace veq::status_notifier {

std::optional<std::string> icon_theme_beside(const std::string& program_directory,
                                             const std::string& icon_name) {
  if (icon_name.empty()) return std::nullopt;
  const glib::GCharPtr folder(
      g_build_filename(program_directory.c_str(), "share", "icons", nullptr));
  const glib::GCharPtr theme(g_build_filename(folder.get(), "hicolor", nullptr));
  const glib::GDirPtr sizes(g_dir_open(theme.get(), 0, nullptr));
  if (!sizes) return std::nullopt;
  const std::string file = icon_name + ".png";
  // Size folders are read in directory order, and the first regular file found wins.
  while (const char* size = g_dir_read_name(sizes.get())) {
    const glib::GCharPtr icon(g_build_filename(theme.get(), size, "apps", file.c_str(), nullptr));
    if (g_file_test(icon.get(), G_FILE_TEST_IS_REGULAR)) return std::string(folder.get());
  }
  return std::nullopt;
}

}  // namespace veq::status_notifier
