#pragma once

#include <optional>
#include <string>

namespace veq::gio {

// The program's folders for the engine's site data and caches, under the user's data and cache
// folders, each made the user's alone before the engine writes anything.
struct SiteFolders {
  std::string data;
  std::string cache;
  // The first of them that could not be made the user's alone, as a person reads its path.
  std::optional<std::string> refused;
};

SiteFolders make_site_folders(const std::string& identifier);

}  // namespace veq::gio
