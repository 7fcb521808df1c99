#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "shell/expected.h"
#include "shell/tray.h"

namespace veq::status_notifier {

// The status-bar icon on Linux: a StatusNotifierItem on the session bus with its menu exported
// over dbusmenu, registered with the panel's StatusNotifierWatcher.
//
// Create and destroy it on the main thread, whose main context is the global default one: the
// bus calls and the handlers run there.
class StatusNotifierItem {
 public:
  using EventHandler = std::function<void(const shell::TrayEvent&)>;
  using MenuHandler = std::function<void(const std::string& item_id)>;

  // Exports the item and its menu on the process's session-bus connection (the one that
  // g_bus_get and GApplication share; the menu library knows no other) and registers with the
  // watcher, again whenever a watcher appears later. The icon goes by its name, looked up also
  // in `icon_theme_path` when there is one. Fails with a readable reason when the tray
  // description asks for what the status bar cannot show, when there is no session bus or no
  // watcher, or when the bus refuses the exports.
  static shell::Expected<std::unique_ptr<StatusNotifierItem>> create(
      const shell::TraySpec& spec, const std::optional<std::string>& icon_theme_path,
      EventHandler on_event, MenuHandler on_menu);
  // Unexports everything and gives the bus name back.
  ~StatusNotifierItem();
  StatusNotifierItem(const StatusNotifierItem&) = delete;
  StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

  // The activation token that the panel sent with its last click, once: it lets the window that
  // the click brings forward take the focus.
  std::optional<std::string> take_activation_token();

 private:
  struct Exports;
  explicit StatusNotifierItem(std::unique_ptr<Exports> exports);

  std::unique_ptr<Exports> exports_;
};

}  // namespace veq::status_notifier
