#pragma once

#include <gio/gio.h>
#include <libdbusmenu-glib/menuitem.h>
#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/glib_ptr.h"
#include "shell/expected.h"
#include "shell/tray.h"

namespace veq::status_notifier {

// dbusmenu reads "_" as a mnemonic marker; doubling it shows the text as it is.
std::string escape_mnemonics(std::string_view text);

// A flat menu exported over com.canonical.dbusmenu. The menu library always exports on the
// process's session-bus connection, a moment after creation, from the thread-default main context
// of the caller; the "clicked" event of an item reaches the handler on the global default main
// context.
class DbusMenu {
 public:
  using MenuHandler = std::function<void(const std::string& item_id)>;

  static shell::Expected<std::unique_ptr<DbusMenu>> create(
      const std::vector<shell::MenuItem>& items, const std::string& object_path,
      MenuHandler on_menu);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

  // Whether the library has put the menu on `bus` yet; it says so nowhere else.
  bool is_exported(GDBusConnection* bus) const;

 private:
  struct Entry {
    glib::GObjectPtr<DbusmenuMenuitem> item;
    std::string id;
  };

  DbusMenu(std::string object_path, MenuHandler on_menu);
  static void on_item_activated(DbusmenuMenuitem* item, guint timestamp, gpointer self);

  std::string object_path_;
  MenuHandler on_menu_;
  glib::GObjectPtr<DbusmenuMenuitem> root_;
  std::vector<Entry> entries_;
  glib::GObjectPtr<DbusmenuServer> server_;
};

}  // namespace veq::status_notifier
