// dbusmenu's functions that the status-bar menu uses, bound on first call (see on_demand.h).
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include "shell-gtk/on-demand/on_demand.h"

namespace {
// One handle serves every function below, and whichever of them is called first opens the library.
constexpr const char* kDbusmenu = "libdbusmenu-glib.so.4";
}  // namespace

// Each expansion keeps its own static pointer, so each function is resolved on its first call
// only. A missing symbol ends the program there.
#define VEQ_DBUSMENU(name) VEQ_ON_DEMAND(kDbusmenu, name)

extern "C" {

// The type functions are forwarded as well, because the library's type macros call them. The first
// cast or type check of a menu item or server can therefore be what loads the library.
GType dbusmenu_menuitem_get_type(void) { return VEQ_DBUSMENU(dbusmenu_menuitem_get_type)(); }
GType dbusmenu_server_get_type(void) { return VEQ_DBUSMENU(dbusmenu_server_get_type)(); }
DbusmenuMenuitem* dbusmenu_menuitem_new(void) { return VEQ_DBUSMENU(dbusmenu_menuitem_new)(); }
gboolean dbusmenu_menuitem_property_set(DbusmenuMenuitem* mi, const gchar* property,
                                        const gchar* value) {
  return VEQ_DBUSMENU(dbusmenu_menuitem_property_set)(mi, property, value);
}
gboolean dbusmenu_menuitem_property_set_bool(DbusmenuMenuitem* mi, const gchar* property,
                                             const gboolean value) {
  return VEQ_DBUSMENU(dbusmenu_menuitem_property_set_bool)(mi, property, value);
}
gboolean dbusmenu_menuitem_child_append(DbusmenuMenuitem* mi, DbusmenuMenuitem* child) {
  return VEQ_DBUSMENU(dbusmenu_menuitem_child_append)(mi, child);
}
// dlsym on the library's handle returns the library's own function, so these forwards never reach
// themselves.
DbusmenuServer* dbusmenu_server_new(const gchar* object) {
  return VEQ_DBUSMENU(dbusmenu_server_new)(object);
}
void dbusmenu_server_set_root(DbusmenuServer* self, DbusmenuMenuitem* root) {
  VEQ_DBUSMENU(dbusmenu_server_set_root)(self, root);
}

}  // extern "C"
