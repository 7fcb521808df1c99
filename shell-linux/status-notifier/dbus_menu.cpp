#include "shell-linux/status-notifier/dbus_menu.h"

#include <utility>

#include "base/glib_ptr.h"

namespace veq::status_notifier {

std::string escape_mnemonics(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    escaped += c;
    if (c == '_') escaped += '_';
  }
  return escaped;
}

DbusMenu::DbusMenu(std::string object_path, MenuHandler on_menu)
    : object_path_(std::move(object_path)), on_menu_(std::move(on_menu)) {}

shell::Expected<std::unique_ptr<DbusMenu>> DbusMenu::create(
    const std::vector<shell::MenuItem>& items, const std::string& object_path,
    MenuHandler on_menu) {
  for (const auto& item : items) {
    if (!g_utf8_validate(item.text.data(), static_cast<gssize>(item.text.size()), nullptr)) {
      return shell::Error{"the text of the tray menu item \"" + item.id + "\" is no UTF-8 text"};
    }
    // A status-bar menu takes no keyboard focus, so a shortcut could never fire.
    if (item.accelerator) {
      return shell::Error{"the tray menu item \"" + item.id + "\" has a keyboard shortcut, " +
                          "which a status-bar menu cannot offer"};
    }
  }

  std::unique_ptr<DbusMenu> menu(new DbusMenu(object_path, std::move(on_menu)));
  menu->root_.reset(dbusmenu_menuitem_new());
  menu->entries_.reserve(items.size());
  for (const auto& item : items) {
    Entry entry{glib::GObjectPtr<DbusmenuMenuitem>(dbusmenu_menuitem_new()), item.id};
    DbusmenuMenuitem* raw = entry.item.get();
    dbusmenu_menuitem_property_set(raw, DBUSMENU_MENUITEM_PROP_LABEL,
                                   escape_mnemonics(item.text).c_str());
    dbusmenu_menuitem_property_set_bool(raw, DBUSMENU_MENUITEM_PROP_ENABLED, item.enabled);
    dbusmenu_menuitem_property_set_bool(raw, DBUSMENU_MENUITEM_PROP_VISIBLE, TRUE);
    g_signal_connect(raw, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                     G_CALLBACK(&DbusMenu::on_item_activated), menu.get());
    dbusmenu_menuitem_child_append(menu->root_.get(), raw);
    menu->entries_.push_back(std::move(entry));
  }
  menu->server_.reset(dbusmenu_server_new(object_path.c_str()));
  dbusmenu_server_set_root(menu->server_.get(), menu->root_.get());
  return menu;
}

DbusMenu::~DbusMenu() {
  // The library may still hold the items after we let go; no click may reach us then.
  for (const auto& entry : entries_) g_signal_handlers_disconnect_by_data(entry.item.get(), this);
}

bool DbusMenu::is_exported(GDBusConnection* bus) const {
  // GDBus refuses a second export of one interface at one path; a refused probe means the
  // library's export is there.
  static const GDBusInterfaceVTable no_calls{};
  static const glib::GDBusNodeInfoPtr probe(g_dbus_node_info_new_for_xml(
      "<node><interface name='com.canonical.dbusmenu'/></node>", nullptr));
  const guint id = g_dbus_connection_register_object(
      bus, object_path_.c_str(), probe->interfaces[0], &no_calls, nullptr, nullptr, nullptr);
  if (id == 0) return true;
  g_dbus_connection_unregister_object(bus, id);
  return false;
}

void DbusMenu::on_item_activated(DbusmenuMenuitem* item, guint /*timestamp*/, gpointer self) {
  auto* menu = static_cast<DbusMenu*>(self);
  for (const auto& entry : menu->entries_) {
    if (entry.item.get() != item) continue;
    // The handler may end the menu's life (quit), so it runs on copies.
    const std::string id = entry.id;
    const MenuHandler handler = menu->on_menu_;
    if (handler) handler(id);
    return;
  }
}

}  // namespace veq::status_notifier
