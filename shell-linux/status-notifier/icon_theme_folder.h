#pragma once

#include <optional>
#include <string>

namespace veq::status_notifier {

// The icon theme folder beside the program, share/icons next to its executable, when it holds
// the icon `icon_name` in the hicolor theme at some size. So it does in the build tree, whose
// icons no desktop knows of; an installed program has none there, and its icon is in the
// desktop's own themes.
std::optional<std::string> icon_theme_beside(const std::string& program_directory,
                                             const std::string& icon_name);

}  // namespace veq::status_notifier
