/*
 * Creates the status-bar item from a tray spec and gives it to the runtime to keep alive. The
 * spec's handlers are wrapped so that each also receives the runtime's handle.
 */
#include "shell-gtk/tray_service.h"

#include "shell-gtk/runtime.h"
#include "shell-gtk/tray/status_notifier_item.h"

namespace veq::gtk {

shell::Status create_status_bar_icon(GtkRuntime& runtime, shell::TraySpec spec) {
  auto handle = runtime.handle();
  auto on_event = [handle, handler = spec.on_tray_event](const shell::TrayEvent& event) {
    // A spec without a handler still gets a callback, which then drops the event.
    if (handler) handler(handle, event);
  };
  auto on_menu = [handle, handler = spec.on_menu_event](const std::string& item_id) {
    if (handler) handler(handle, item_id);
  };
  auto item = StatusNotifierItem::create(spec, std::move(on_event), std::move(on_menu));
  if (!item) return item.error();
  runtime.keep_tray(std::shared_ptr<StatusNotifierItem>(std::move(*item)));
  return {};
}

}  // namespace veq::gtk
