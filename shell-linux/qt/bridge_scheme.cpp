#include "shell-linux/qt/bridge_scheme.h"

#include <gio/gio.h>
#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>
#include <QtWebEngineCore/QWebEngineUrlScheme>

#include <optional>
#include <string>

#include "base/glib_ptr.h"
#include "shell-linux/gio/bridge_json.h"
#include "shell-linux/gio/main_thread.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/qt/bridge_script.h"
#include "shell-linux/qt/capture_script.h"
#include "shell-linux/qt/capture_state.h"
#include "shell-linux/qt/origins.h"
#include "shell-linux/qt/web_window.h"
#include "shell/bridge_policy.h"

namespace veq::qt {
namespace {

using JobPointer = QPointer<QWebEngineUrlRequestJob>;

// One call as the page's bridge object sends it: the document's token, the command's name and
// the JSON arguments, each as the UTF-8 bytes the page gave.
struct Call {
  std::string document;
  std::string command;
  std::string arguments;
};

bool is_token(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::optional<Call> read_call(QWebEngineUrlRequestJob& job) {
  if (job.requestMethod() != "POST") return std::nullopt;
  const QByteArray query = job.requestUrl().query(QUrl::FullyEncoded).toUtf8();
  std::optional<std::string> document, command, arguments;
  for (const QByteArray& pair : query.split('&')) {
    const auto equals = pair.indexOf('=');
    if (equals < 0) return std::nullopt;
    const QByteArray name = pair.left(equals);
    const std::string value = QByteArray::fromPercentEncoding(pair.mid(equals + 1)).toStdString();
    auto* slot = name == "d"   ? &document
                 : name == "c" ? &command
                 : name == "a" ? &arguments
                               : nullptr;
    if (!slot || *slot) return std::nullopt;
    *slot = value;
  }
  if (!document || !command || !arguments || !is_token(*document)) return std::nullopt;
  return Call{*document, *command, *arguments};
}

void answer(QWebEngineUrlRequestJob* job, bool ok, const std::string& payload) {
  auto* body = new QBuffer(job);
  body->setData(QByteArray(ok ? "1" : "0") + QByteArray::fromStdString(payload));
  job->reply("text/plain", body);
}

// Whether the window's committed page may make the call: a page that is still loading, or one
// being left, never lends its rights to the caller. Main thread only.
bool committed_page_may_call(gio::Runtime& runtime, WebWindow& window, std::string_view command) {
  const auto& committed = window.committed_url();
  return committed &&
         shell::decide_bridge_call(runtime.config().permissions, command, window.label(),
                                   window.label(), *committed) == shell::BridgeDecision::allowed;
}

void run_shell_operation(gio::Runtime& runtime, WebWindow& window, const Call& call,
                         QWebEngineUrlRequestJob* job) {
  if (call.command == "deep-link:get_current") {
    auto links = runtime.current_deep_links();
    answer(job, true, links.empty() ? "null" : gio::json_string_array(links));
    return;
  }
  if (call.command == "event:listen") {
    auto event = gio::decode_text_arguments(call.command, call.arguments, {"event"});
    if (!event) {
      answer(job, false, event.error().message);
      return;
    }
    window.subscribe(call.document, event->front());
    answer(job, true, std::to_string(runtime.next_listener_id()));
    return;
  }
  answer(job, false, shell::command_not_found_message(call.command));
}

struct CommandCall {
  std::shared_ptr<gio::Runtime> runtime;
  std::shared_ptr<WebWindow> window;
  const shell::CommandSpec* spec;
  std::vector<std::string> arguments;
  JobPointer job;
};

// Application commands run off the main thread, so a slow one never stalls the window.
void run_command_in_thread(GTask*, gpointer, gpointer data, GCancellable*) {
  auto* call = static_cast<CommandCall*>(data);
  // The window may have moved on since the call was decided; decide again as the command runs.
  shell::Status outcome =
      gio::call_on_main(
          [&] { return committed_page_may_call(*call->runtime, *call->window, call->spec->name); })
          ? call->spec->run(call->runtime->handle(), *call->window, call->arguments)
          : shell::Status(shell::Error{shell::command_not_allowed_message(call->spec->name)});
  gio::post_to_main([job = call->job, outcome] {
    if (!job) return;  // the page went away meanwhile
    answer(job, bool(outcome), outcome ? "null" : outcome.error().message);
  });
}

void run_command(const std::shared_ptr<gio::Runtime>& runtime,
                 const std::shared_ptr<WebWindow>& window, const Call& call,
                 QWebEngineUrlRequestJob* job) {
  const shell::CommandSpec* spec = nullptr;
  for (const auto& candidate : runtime->registrations().command_specs()) {
    if (candidate.name == call.command) spec = &candidate;
  }
  if (!spec) {
    answer(job, false, shell::command_not_found_message(call.command));
    return;
  }
  auto arguments = gio::decode_text_arguments(call.command, call.arguments, spec->text_arguments);
  if (!arguments) {
    answer(job, false, arguments.error().message);
    return;
  }
  auto* command = new CommandCall{runtime, window, spec, std::move(*arguments), JobPointer(job)};
  glib::GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, nullptr, nullptr));
  g_task_set_task_data(task.get(), command,
                       [](gpointer data) { delete static_cast<CommandCall*>(data); });
  g_task_run_in_thread(task.get(), run_command_in_thread);
}

}  // namespace

void register_bridge_scheme_name() {
  QWebEngineUrlScheme scheme(BRIDGE_SCHEME);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure, so pages of the service may call it too (and be refused by the program, not by the
  // engine); answered to every origin, as the program decides each call itself.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// A report of a page's capture script goes to the window whose page is of the reporting
// document's origin; the script wants no answer.
void BridgeSchemeHandler::take_capture_word(QWebEngineUrlRequestJob* job) {
  const auto word =
      job->requestMethod() == "POST" ? read_capture_word(job->requestUrl()) : std::nullopt;
  if (!word) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  for (const auto& entry : windows_) {
    auto window = entry.lock();
    if (window && is_origin_of(job->initiator(), window->committed_url())) {
      window->capture().page_said(*word);
    }
  }
  job->reply("text/plain", new QBuffer(job));
}

void BridgeSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (job->requestUrl().host() == CAPTURE_REPORT_HOST) {
    take_capture_word(job);
    return;
  }
  const auto call = read_call(*job);
  if (!call) {
    answer(job, false, "malformed bridge call");
    return;
  }
  std::shared_ptr<WebWindow> caller;
  for (const auto& entry : windows_) {
    auto window = entry.lock();
    if (window && is_origin_of(job->initiator(), window->committed_url()))
      caller = std::move(window);
  }
  if (!caller || !committed_page_may_call(*runtime_, *caller, call->command)) {
    answer(job, false, shell::command_not_allowed_message(call->command));
    return;
  }
  if (call->command.find(':') != std::string::npos) {
    run_shell_operation(*runtime_, *caller, *call, job);
  } else {
    run_command(runtime_, caller, *call, job);
  }
}

}  // namespace veq::qt
