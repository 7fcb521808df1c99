/*
 * Checks icon_theme_beside, which looks in a program's folder for an icon of the given name under
 * share/icons/hicolor at any size and returns that share/icons folder, or nothing. ProgramFolder
 * builds each case's tree of empty files in a fresh temporary folder and deletes it when it goes
 * out of scope.
 */
#include "shell-linux/status-notifier/icon_theme_folder.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/glib_ptr.h"

namespace veq::status_notifier {
namespace {

// A program's folder with these files below it (relative paths), removed afterwards.
class ProgramFolder {
 public:
  // g_dir_make_tmp replaces XXXXXX to make each folder's name unique; every file's parent folders
  // are created first, mode 0700, then the empty file is written.
  explicit ProgramFolder(const std::vector<std::string>& files)
      : root_(g_dir_make_tmp("veq-icon-theme-XXXXXX", nullptr)) {
    for (const auto& file : files) {
      const std::string path = std::string(root_.get()) + "/" + file;
      const glib::GCharPtr folder(g_path_get_dirname(path.c_str()));
      g_mkdir_with_parents(folder.get(), 0700);
      g_file_set_contents(path.c_str(), "", 0, nullptr);
    }
  }
  // remove_all deletes files as well as folders, so no case sees another's files.
  ~ProgramFolder() { std::filesystem::remove_all(root_.get()); }
  std::string path() const { return root_.get(); }

 private:
  glib::GCharPtr root_;
};

TEST(IconThemeBeside, IsTheProgramsShareIconsWhenItHoldsTheIcon) {
  const struct {
    const char* what;
    std::vector<std::string> files;
    bool found;
  } cases[] = {
      {"build tree", {"share/icons/hicolor/16x16/apps/uz.veq.MeetDesktop.png"}, true},
      {"any size", {"share/icons/hicolor/512x512/apps/uz.veq.MeetDesktop.png"}, true},
      {"installed program, no share folder beside it", {"veq-meet"}, false},
      {"another icon only", {"share/icons/hicolor/16x16/apps/org.example.Other.png"}, false},
      {"another theme only", {"share/icons/Adwaita/16x16/apps/uz.veq.MeetDesktop.png"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case.
    const ProgramFolder folder(c.files);
    const auto theme = icon_theme_beside(folder.path(), "uz.veq.MeetDesktop");
    if (c.found) {
      // The answer is the share/icons folder itself, not the hicolor folder or the icon file.
      EXPECT_EQ(theme, folder.path() + "/share/icons");
    } else {
      EXPECT_EQ(theme, std::nullopt);
    }
  }
}

}  // namespace
}  // namespace veq::status_notifier
