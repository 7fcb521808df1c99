// The backend's application: the GApplication that the starter registered, for links, later
// copies and the event loop.
#include "shell-linux/gio/application.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "shell-linux/gio/end_signals.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/gio/setup_context.h"
#include "shell-linux/gio/started_application.h"
#include "shell/builder.h"

namespace veq::gio {

namespace {

struct LoopState {
  std::shared_ptr<Runtime> runtime;
  bool setup_done = false;
  std::optional<std::string> failure;
};

const shell::SecondInstanceCallback* second_instance_callback(const Runtime& runtime) {
  for (const auto& service : runtime.registrations().services()) {
    if (service.kind == shell::Service::Kind::single_instance) return &service.on_second_instance;
  }
  return nullptr;
}

bool has_deep_link_service(const Runtime& runtime) {
  for (const auto& service : runtime.registrations().services()) {
    if (service.kind == shell::Service::Kind::deep_links) return true;
  }
  return false;
}

void fail(LoopState& state, std::string message) {
  if (!state.failure) state.failure = std::move(message);
  g_application_quit(state.runtime->application());
}

void ensure_setup(LoopState& state) {
  if (state.setup_done || state.failure) return;
  state.setup_done = true;
  const auto& hook = state.runtime->registrations().setup_hook();
  if (!hook) return;
  SetupContext context(state.runtime);
  if (auto status = hook(context); !status) fail(state, status.error().message);
}

struct HandOver {
  std::shared_ptr<Runtime> runtime;
  std::vector<std::string> arguments;
  std::string directory;
};

// The callback of a later copy runs on a worker thread; it reaches windows through operations
// that marshal to the main thread.
void hand_over_in_thread(GTask*, gpointer, gpointer data, GCancellable*) {
  auto* hand_over = static_cast<HandOver*>(data);
  if (const auto* callback = second_instance_callback(*hand_over->runtime); callback && *callback) {
    (*callback)(hand_over->runtime->handle(), hand_over->arguments, hand_over->directory);
  }
  hand_over->runtime->workers().finish();
}

void hand_over(LoopState& state, std::vector<std::string> arguments, std::string directory) {
  if (!state.runtime->workers().begin()) return;  // the program is ending
  auto* data = new HandOver{state.runtime, std::move(arguments), std::move(directory)};
  glib::GObjectPtr<GTask> task(g_task_new(nullptr, nullptr, nullptr, nullptr));
  g_task_set_task_data(task.get(), data, [](gpointer p) { delete static_cast<HandOver*>(p); });
  g_task_run_in_thread(task.get(), hand_over_in_thread);
}

int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto& state = *static_cast<LoopState*>(data);
  // Also for a later copy's command line: a copy that D-Bus started as a service sets up only
  // on its first request, and a start from a terminal is one.
  ensure_setup(state);
  if (state.failure) return 1;
  if (!g_application_command_line_get_is_remote(command_line)) return 0;
  gint argc = 0;
  glib::GStrvPtr argv(g_application_command_line_get_arguments(command_line, &argc));
  std::vector<std::string> arguments(argv.get(), argv.get() + argc);
  const char* directory = g_application_command_line_get_cwd(command_line);
  hand_over(state, std::move(arguments), directory ? directory : "");
  return 0;
}

void on_activate(GApplication*, gpointer data) {
  auto& state = *static_cast<LoopState*>(data);
  if (state.failure) return;
  if (!state.setup_done) {
    ensure_setup(state);
  } else {
    hand_over(state, {}, "");  // a launcher started the program again through the bus
  }
}

void on_open(GApplication*, GFile** files, gint count, gchar*, gpointer data) {
  auto& state = *static_cast<LoopState*>(data);
  if (state.failure) return;
  std::vector<std::string> uris;
  for (gint i = 0; i < count; ++i) {
    glib::GCharPtr uri(g_file_get_uri(files[i]));
    uris.emplace_back(uri ? uri.get() : "");
  }
  // Before setup the links only become the start list, which setup reads once its listener
  // is in place; afterwards they go to the listeners.
  state.runtime->deliver_deep_links(std::move(uris));
  ensure_setup(state);
}

// How long the end waits for work on worker threads. What outlasts it is stuck outside the
// program (a browser launch that never answers).
constexpr std::chrono::seconds WORK_LIMIT{10};

// The orderly end: the work on worker threads ends first (what waits on the main thread is
// answered meanwhile), then the output is flushed and the process exits. Only when some work is
// stuck does it leave without the static destructors, which would run under that work.
[[noreturn]] void end_process(int status, Runtime& runtime) {
  const bool finished = runtime.workers().finish_all(WORK_LIMIT);
  std::fflush(nullptr);
  if (!finished) std::_Exit(status);
  std::exit(status);
}

}  // namespace

shell::Status run_application(const std::shared_ptr<Runtime>& runtime) {
  const auto started = take_started_application();
  if (!started) return shell::Error{"no application was registered for this process"};
  GApplication* application = started->application;
  const auto& identifier = runtime->config().identifier;
  if (identifier != g_application_get_application_id(application)) {
    return shell::Error{"the application registered is not " + identifier};
  }
  runtime->set_application(application);

  LoopState state{runtime, false, std::nullopt};
  g_signal_connect(application, "command-line", G_CALLBACK(on_command_line), &state);
  g_signal_connect(application, "activate", G_CALLBACK(on_activate), &state);
  if (has_deep_link_service(*runtime)) {
    g_signal_connect(application, "open", G_CALLBACK(on_open), &state);
  }

  // Only the first copy gets here: the toolkit is loaded and the display opened now.
  if (auto loaded = runtime->load_ui(); !loaded) return loaded;
  end_in_order_on_signals(runtime);
  // Losing the session bus takes away the tray and the hand-over, never the window.
  if (GDBusConnection* bus = g_application_get_dbus_connection(application)) {
    g_dbus_connection_set_exit_on_close(bus, FALSE);
  }

  g_application_run(application, started->argc, started->argv);
  if (state.failure) return shell::Error{*state.failure};
  end_process(runtime->exit_status(), *runtime);
}

}  // namespace veq::gio
