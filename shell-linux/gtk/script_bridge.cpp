#include "shell-linux/gtk/script_bridge.h"

#include <json-glib/json-glib.h>

#include <string>

#include "base/glib_ptr.h"
#include "shell-linux/gio/bridge_json.h"
#include "shell-linux/gio/main_thread.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/gtk/web_window.h"
#include "shell-linux/web_process_messages.h"
#include "shell/bridge_policy.h"

namespace veq::gtk {

namespace {

using MessagePtr = glib::GObjectPtr<WebKitUserMessage>;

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

// Operations of the shell's own services. Only what the shell really offers is answered.
void run_shell_operation(gio::Runtime& runtime, WebWindow& window, guint64 document,
                         const std::string& command, const std::string& arguments_json,
                         WebKitUserMessage* message) {
  if (command == "deep-link:get_current") {
    auto links = runtime.current_deep_links();
    reply(message, true, links.empty() ? "null" : gio::json_string_array(links));
    return;
  }
  if (command == "event:listen") {
    auto event = gio::decode_text_arguments(command, arguments_json, {"event"});
    if (!event) {
      reply_error(message, event.error().message);
      return;
    }
    window.subscribe(document, event->front());
    reply(message, true, std::to_string(runtime.next_listener_id()));
    return;
  }
  reply_error(message, shell::command_not_found_message(command));
}

struct CommandCall {
  std::shared_ptr<gio::Runtime> runtime;
  std::shared_ptr<WebWindow> window;
  const shell::CommandSpec* spec;
  std::vector<std::string> arguments;
  MessagePtr message;
};

// Whether the page the window has committed may make the call too: a page that is still
// loading, or one being left, never lends its rights to the caller. Main thread only.
bool committed_page_may_call(gio::Runtime& runtime, WebWindow& window, std::string_view command) {
  const auto& committed = window.committed_url();
  return committed &&
         shell::decide_bridge_call(runtime.config().permissions, command, window.label(),
                                   window.label(), *committed) == shell::BridgeDecision::allowed;
}

// Application commands run off the main thread, so a slow one never stalls the window.
void run_command_in_thread(GTask*, gpointer, gpointer data, GCancellable*) {
  auto* call = static_cast<CommandCall*>(data);
  // The window may have moved on since the call was decided; decide again as the command runs.
  shell::Status outcome =
      gio::call_on_main(
          [&] { return committed_page_may_call(*call->runtime, *call->window, call->spec->name); })
          ? call->spec->run(call->runtime->handle(), *call->window, call->arguments)
          : shell::Status(shell::Error{shell::command_not_allowed_message(call->spec->name)});
  gio::post_to_main(
      [message = std::shared_ptr<WebKitUserMessage>(std::move(call->message)), outcome] {
        if (outcome) {
          reply(message.get(), true, "null");
        } else {
          reply_error(message.get(), outcome.error().message);
        }
      });
}

void run_command(const std::shared_ptr<gio::Runtime>& runtime,
                 const std::shared_ptr<WebWindow>& window, const std::string& command,
                 const std::string& arguments_json, WebKitUserMessage* message) {
  const shell::CommandSpec* spec = nullptr;
  for (const auto& candidate : runtime->registrations().command_specs()) {
    if (candidate.name == command) spec = &candidate;
  }
  if (!spec) {
    reply_error(message, shell::command_not_found_message(command));
    return;
  }
  auto arguments = gio::decode_text_arguments(command, arguments_json, spec->text_arguments);
  if (!arguments) {
    reply_error(message, arguments.error().message);
    return;
  }
  auto* call =
      new CommandCall{runtime, window, spec, std::move(*arguments), glib::add_ref(message)};
  glib::GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, nullptr, nullptr));
  g_task_set_task_data(task.get(), call,
                       [](gpointer data) { delete static_cast<CommandCall*>(data); });
  g_task_run_in_thread(task.get(), run_command_in_thread);
}

}  // namespace

bool handle_bridge_message(const std::shared_ptr<gio::Runtime>& runtime,
                           const std::shared_ptr<WebWindow>& window, WebKitUserMessage* message) {
  if (g_strcmp0(webkit_user_message_get_name(message), web_process::BRIDGE_INVOKE_MESSAGE) != 0)
    return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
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
  const glib::GVariantPtr owned_command(command_bytes);
  // The name as the page wrote it, NULs included: a name is never cut short into another.
  gsize command_size = 0;
  const auto* command_data =
      static_cast<const char*>(g_variant_get_fixed_array(command_bytes, &command_size, 1));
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
  if (command.find(':') != std::string::npos) {
    run_shell_operation(*runtime, *window, document, command, arguments_json, message);
  } else {
    run_command(runtime, window, command, arguments_json, message);
  }
  return true;
}

}  // namespace veq::gtk
