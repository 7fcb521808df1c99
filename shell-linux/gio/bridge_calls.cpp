/*
 * Routes a page's bridge call. Names with a colon go to the shell's own operations and are
 * answered at once on the main thread. Other names are looked up among the registered commands,
 * and their text arguments are decoded before the command runs on a GTask worker thread. That
 * worker asks the main thread again whether the caller is still allowed, then posts the answer
 * back there. committed_page_may_call checks the permission policy against the address of the
 * window's committed page.
 */
#include "shell-linux/gio/bridge_calls.h"

#include <gio/gio.h>

#include <utility>
#include <vector>

#include "base/glib_ptr.h"
#include "shell-linux/gio/bridge_json.h"
#include "shell-linux/gio/main_thread.h"
#include "shell-linux/gio/runtime.h"

namespace veq::gio {
namespace {

// Operations of the shell's own services. Only what the shell really offers is answered.
void run_shell_operation(Runtime& runtime, const BridgeCaller& caller, const std::string& command,
                         const std::string& arguments_json, const BridgeAnswer& answer) {
  // With no current links the page gets JSON null rather than an empty array.
  if (command == "deep-link:get_current") {
    auto links = runtime.current_deep_links();
    answer(true, links.empty() ? "null" : json_string_array(links));
    return;
  }
  if (command == "event:listen") {
    // Decoding with one name yields one value, so front() below is the event's text.
    auto event = decode_text_arguments(command, arguments_json, {"event"});
    if (!event) {
      answer(false, event.error().message);
      return;
    }
    caller.listen(event->front());
    // The page's answer is the runtime's next listener id; the subscription itself goes through
    // the caller's listen.
    answer(true, std::to_string(runtime.next_listener_id()));
    return;
  }
  // Any other colon name, including an unknown operation of a real service, is reported as not
  // found.
  answer(false, shell::command_not_found_message(command));
}

// Owned by the GTask as its task data and deleted when the task is freed.
struct CommandCall {
  std::shared_ptr<Runtime> runtime;
  BridgeCaller caller;
  // Points into the runtime's registered commands; the runtime pointer above keeps that runtime
  // alive.
  const shell::CommandSpec* spec;
  std::vector<std::string> arguments;
  BridgeAnswer answer;
};

void run_command_in_thread(GTask*, gpointer, gpointer data, GCancellable*) {
  auto* call = static_cast<CommandCall*>(data);
  // still_allowed runs on the main thread while this worker blocks; a refusal becomes the
  // not-allowed error and the command never runs.
  shell::Status outcome =
      call_on_main(call->caller.still_allowed)
          ? call->spec->run(call->runtime->handle(), *call->caller.window, call->arguments)
          : shell::Status(shell::Error{shell::command_not_allowed_message(call->spec->name)});
  // The answer goes to the main thread whole, so what it holds of the engine is let go there.
  post_to_main([answer = std::move(call->answer), outcome] {
    // Success answers JSON null; failure answers the error's text.
    answer(bool(outcome), outcome ? "null" : outcome.error().message);
  });
}

void run_command(const std::shared_ptr<Runtime>& runtime, BridgeCaller caller,
                 const std::string& command, const std::string& arguments_json,
                 BridgeAnswer answer) {
  const shell::CommandSpec* spec = nullptr;
  // There is no break, so if two specs share a name the last one wins.
  for (const auto& candidate : runtime->registrations().command_specs()) {
    if (candidate.name == command) spec = &candidate;
  }
  if (!spec) {
    answer(false, shell::command_not_found_message(command));
    return;
  }
  // A bad payload is answered at once, before any thread is started.
  auto arguments = decode_text_arguments(command, arguments_json, spec->text_arguments);
  if (!arguments) {
    answer(false, arguments.error().message);
    return;
  }
  auto* call =
      new CommandCall{runtime, std::move(caller), spec, std::move(*arguments), std::move(answer)};
  glib::GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, nullptr, nullptr));
  g_task_set_task_data(task.get(), call,
                       [](gpointer data) { delete static_cast<CommandCall*>(data); });
  g_task_run_in_thread(task.get(), run_command_in_thread);
}

}  // namespace

bool committed_page_may_call(const Runtime& runtime, const std::string& window_label,
                             const std::optional<url::Url>& committed, std::string_view command) {
  // Without a committed page there are no rights; the window label is passed as both caller and
  // target.
  return committed &&
         shell::decide_bridge_call(runtime.config().permissions, command, window_label,
                                   window_label, *committed) == shell::BridgeDecision::allowed;
}

void run_bridge_call(const std::shared_ptr<Runtime>& runtime, BridgeCaller caller,
                     const std::string& command, const std::string& arguments_json,
                     BridgeAnswer answer) {
  if (command.find(':') != std::string::npos) {
    run_shell_operation(*runtime, caller, command, arguments_json, answer);
  } else {
    run_command(runtime, std::move(caller), command, arguments_json, std::move(answer));
  }
}

}  // namespace veq::gio
