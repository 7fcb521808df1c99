#pragma once

#include <map>
#include <string>

#include "shell-gtk/glib_ptr.h"
#include "shell/expected.h"
#include "shell/tray.h"

namespace veq::gtk {

inline constexpr char kItemInterface[] = "org.kde.StatusNotifierItem";
inline constexpr char kItemObjectPath[] = "/StatusNotifierItem";

// The D-Bus description of the item's object: its methods and properties.
const char* item_introspection_xml();

// Every property of the item but IconPixmap, built once: nothing about the icon changes while it
// exists. The pixmap is made from the tray's icon each time a status bar asks (icon_pixmaps).
using ItemProperties = std::map<std::string, GVariantPtr, std::less<>>;
shell::Expected<ItemProperties> item_properties(const shell::TraySpec& spec,
                                                const std::string& menu_path);

}  // namespace veq::gtk
