/*
 * Counts worker runs under one mutex so that the main thread can wait for them to end. begin and
 * finish bracket each run, and finish_all stops new work and serves the main loop until the count
 * reaches zero or the limit passes.
 */
#include "shell-linux/gio/worker_tasks.h"

#include <glib.h>

#include <string>
#include <utility>
#include <vector>

namespace veq::gio {

namespace {

constexpr const char* ENDING = "Dastur yopilmoqda";  // "the program is closing"

gboolean mark_expired(gpointer expired) {
  *static_cast<bool*>(expired) = true;
  return G_SOURCE_REMOVE;
}

}  // namespace

bool WorkerTasks::begin() {
  std::lock_guard lock(mutex_);
  if (ending_) return false;
  ++running_;
  return true;
}

void WorkerTasks::finish() {
  {
    std::lock_guard lock(mutex_);
    --running_;
  }
  // The end of the process may be waiting in the main loop for this.
  g_main_context_wakeup(g_main_context_default());
}

shell::CommandSpec WorkerTasks::counted(shell::CommandSpec command) {
  command.run = [this, run = std::move(command.run)](
                    shell::AppHandle app, shell::Window& caller,
                    const std::vector<std::string>& arguments) -> shell::Status {
    // A refused run never calls finish, so the count stays paired.
    if (!begin()) return shell::Error{ENDING};
    shell::Status outcome = run(std::move(app), caller, arguments);
    finish();
    return outcome;
  };
  return command;
}

bool WorkerTasks::finish_all(std::chrono::milliseconds limit) {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  auto idle = [this] {
    std::lock_guard lock(mutex_);
    return running_ == 0;
  };
  bool expired = false;
  const guint timer = g_timeout_add(static_cast<guint>(limit.count()), mark_expired, &expired);
  while (!idle() && !expired) g_main_context_iteration(nullptr, TRUE);
  // The timer points at the local expired, so it is removed before returning; a timer that already
  // fired has removed itself.
  if (!expired) g_source_remove(timer);
  return idle();
}

}  // namespace veq::gio
