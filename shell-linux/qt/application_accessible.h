#pragma once

namespace veq::qt {

// Screen readers find the popup menu on show among the application's children, beside its
// windows, as they find the desktop's other menus: Qt's own application node lists only the
// ordinary windows, so a walk down the tree never met the program's context menu. Once, after
// the application object is made and before anything asks for its accessible.
void list_popups_as_application_children();

}  // namespace veq::qt
