/*
 * Assembles the application on a builder: the single-instance handler, deep links, the
 * TrayAvailable state, setup, the window event handler and the two script commands. It then builds
 * the configuration record on a thread with an 8 MiB stack and hands the record to the builder's
 * run. A failure to build the record or to start ends the process through veq_fatal.
 */
#include "app/run.h"

#include <pthread.h>

#include <optional>
#include <string>

#include "app/announce_command.h"
#include "app/second_instance.h"
#include "app/setup_app.h"
#include "app/tray_available.h"
#include "app/window_lifecycle.h"
#include "base/fatal.h"
#include "config/program_config.h"
#include "desktop-ui/launcher_assets.h"
#include "navigation/join_command.h"
#include "shell/builder.h"

namespace veq::app {

namespace {

constexpr size_t CONFIG_THREAD_STACK = 8 * 1024 * 1024;

// Thread entry: out points at the caller's optional, which is filled in place.
void* build_config(void* out) {
  static_cast<std::optional<shell::AppConfig>*>(out)->emplace(
      config::build_app_config(desktop_ui::launcher_assets()));
  return nullptr;
}

// The record is built on a thread with a generous stack, as large records are.
shell::AppConfig build_config_on_own_thread() {
  // Still empty after the join, the record counts as not built.
  std::optional<shell::AppConfig> config;
  pthread_attr_t attributes;
  pthread_t thread;
  // The checks short-circuit, so the first step that fails stops the rest and ends the process.
  if (pthread_attr_init(&attributes) != 0 ||
      pthread_attr_setstacksize(&attributes, CONFIG_THREAD_STACK) != 0 ||
      pthread_create(&thread, &attributes, build_config, &config) != 0) {
    veq_fatal("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attributes);
  pthread_setname_np(thread, "config");
  // The join blocks, so config on this stack outlives the thread's write into it and is read only
  // after it.
  if (pthread_join(thread, nullptr) != 0 || !config) veq_fatal("building the configuration failed");
  return std::move(*config);
}

}  // namespace

void run() {
  shell::Builder builder;
  builder.single_instance(handle_second_instance)
      .deep_links()
      .manage<TrayAvailable>()
      .setup(setup_app)
      .on_window_event(handle_window_event)
      .commands({navigation::open_meet_command(), announce_command()});

  // The record is built after the builder is assembled and moved into run along with it.
  auto config = build_config_on_own_thread();
  auto status = std::move(builder).run(std::move(config));
  // A start failure ends the process with the builder's message appended.
  if (!status) veq_fatal(VEQ_START_FAILED ": %s", status.error().message.c_str());
}

}  // namespace veq::app
