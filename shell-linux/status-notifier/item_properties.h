#pragma once

#include <map>
#include <optional>
#include <string>

#include "base/glib_ptr.h"
#include "shell/expected.h"
#include "shell/tray.h"

namespace veq::status_notifier {

inline constexpr char ITEM_INTERFACE[] = "org.kde.StatusNotifierItem";
inline constexpr char ITEM_OBJECT_PATH[] = "/StatusNotifierItem";

// The D-Bus description of the item's object: its methods and properties.
const char* item_introspection_xml();

// Every property of the item, built once: nothing about the icon changes while it exists. The
// icon goes by its name, with the folder of its icon theme when one is given, and as pixmaps of
// the icon's small images (icon_pixmaps).
using ItemProperties = std::map<std::string, glib::GVariantPtr, std::less<>>;
shell::Expected<ItemProperties> item_properties(const shell::TraySpec& spec,
                                                const std::string& menu_path,
                                                const std::optional<std::string>& icon_theme_path);

}  // namespace veq::status_notifier
