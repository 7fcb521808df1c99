/*
 * Answers one bridge call a page sends from the web process. It checks the message's shape, the
 * engine's address of the calling document and the window's committed page, then runs the call
 * through gio::run_bridge_call. A message that fails a check gets an error at once, and the others
 * are answered when the call completes.
 */
#include "shell-linux/gtk/script_bridge.h"

#include <json-glib/json-glib.h>

#include <string>

#include "base/glib_ptr.h"
#include "shell-linux/gio/bridge_calls.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/gtk/web_window.h"
#include "shell-linux/web_process_messages.h"
#include "shell/bridge_policy.h"

namespace veq::gtk {

namespace {

// The payload goes as a byte array with the success flag, so it may hold NULs.
void reply(WebKitUserMessage* message, bool ok, const std::string& payload) {
  webkit_user_message_send_reply(
      message, webkit_user_message_new(
                   web_process::BRIDGE_INVOKE_MESSAGE,
                   g_variant_new("(b@ay)", ok,
                                 g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, payload.data(),
                                                           payload.size(), 1))));
}

void reply_error(WebKitUserMessage* message, const std::string& text) {
  reply(message, false, text);
}

bool committed_page_may_call(gio::Runtime& runtime, WebWindow& window, std::string_view command) {
  return gio::committed_page_may_call(runtime, window.label(), window.committed_url(), command);
}

}  // namespace

bool handle_bridge_message(const std::shared_ptr<gio::Runtime>& runtime,
                           const std::shared_ptr<WebWindow>& window, WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), web_process::BRIDGE_INVOKE_MESSAGE) != 0)
    return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  // Expected: the document's address, a document number, the command as bytes and the arguments as
  // JSON. A message with the bridge's name but another shape still counts as handled.
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(stays)"))) {
    reply_error(message, "malformed bridge call");
    return true;
  }
  const char* page_address = nullptr;
  guint64 document = 0;
  GVariant* command_bytes = nullptr;
  const char* arguments_json = nullptr;
  g_variant_get(parameters, "(&st@ay&s)", &page_address, &document, &command_bytes,
                &arguments_json);
  // The @ay value is a new reference, released with owned_command; the &s strings point into
  // parameters.
  const glib::GVariantPtr owned_command(command_bytes);
  // The name as the page wrote it, NULs included: a name is never cut short into another.
  gsize command_size = 0;
  const auto* command_data =
      static_cast<const char*>(g_variant_get_fixed_array(command_bytes, &command_size, 1));
  // Null array data gives an empty command.
  const std::string command(command_data ? command_data : "", command_size);

  // The address is the engine's record of the calling document, never anything the page said.
  // The call must be one that document may make, and one the window's committed page may make.
  auto page = url::Url::parse(page_address);
  if (!page ||
      shell::decide_bridge_call(runtime->config().permissions, command, window->label(),
                                window->label(), *page) == shell::BridgeDecision::refused ||
      !committed_page_may_call(*runtime, *window, command)) {
    reply_error(message, shell::command_not_allowed_message(command));
    return true;
  }
  gio::BridgeCaller caller{
      .window = window,
      .listen = [window,
                 document](const std::string& event) { window->subscribe(document, event); },
      .still_allowed = [runtime, window,
                        command] { return committed_page_may_call(*runtime, *window, command); }};
  // The completion holds its own reference to the message, so it can reply after this function has
  // returned.
  gio::run_bridge_call(
      runtime, std::move(caller), command, arguments_json,
      [message = std::shared_ptr<WebKitUserMessage>(glib::add_ref(message))](
          bool ok, const std::string& payload) { reply(message.get(), ok, payload); });
  return true;
}

}  // namespace veq::gtk
