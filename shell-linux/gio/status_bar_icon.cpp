#include "shell-linux/gio/status_bar_icon.h"

#include "shell-linux/gio/activation_token.h"
#include "shell-linux/gio/executable_directory.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/status-notifier/icon_theme_folder.h"
#include "shell-linux/status-notifier/status_notifier_item.h"

namespace veq::gio {

shell::Status create_status_bar_icon(Runtime& runtime, shell::TraySpec spec) {
  auto handle = runtime.handle();
  // The item is made after its handlers; they reach it through this slot.
  auto item_slot = std::make_shared<status_notifier::StatusNotifierItem*>(nullptr);
  // A panel sends its token before the click on the icon or on a menu entry; either may bring
  // the window forward.
  auto pass_token_on = [item_slot] {
    if (!*item_slot) return;
    if (auto token = (*item_slot)->take_activation_token()) offer_activation_token(*token);
  };
  auto on_event = [handle, pass_token_on,
                   handler = spec.on_tray_event](const shell::TrayEvent& event) {
    pass_token_on();
    if (handler) handler(handle, event);
  };
  auto on_menu = [handle, pass_token_on, handler = spec.on_menu_event](const std::string& item_id) {
    pass_token_on();
    if (handler) handler(handle, item_id);
  };
  auto item = status_notifier::StatusNotifierItem::create(
      spec, status_notifier::icon_theme_beside(executable_directory(), spec.icon.name),
      std::move(on_event), std::move(on_menu));
  if (!item) return item.error();
  *item_slot = item->get();
  runtime.keep_tray(std::shared_ptr<status_notifier::StatusNotifierItem>(std::move(*item)));
  return {};
}

}  // namespace veq::gio
