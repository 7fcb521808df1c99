#pragma once

#include <chrono>
#include <mutex>

#include "shell/commands.h"

namespace veq::gio {

// The program's work on worker threads (commands, hand-overs), counted so that the process ends
// only after it: no worker may still run the program's code, wait on the main thread or use
// ICU while the process's static destructors run.
class WorkerTasks {
 public:
  // Whether a piece of work may start; once the program is ending it may not. Every true answer
  // is paired with one finish().
  bool begin();
  void finish();

  // A command whose every run is counted; a run asked for once the program is ending is
  // refused.
  shell::CommandSpec counted(shell::CommandSpec command);

  // Main thread, after the event loop: refuses new work and serves the main loop until the work
  // in flight has ended (work waiting on the main thread is answered meanwhile), at most for
  // `limit`. True when nothing runs any more.
  bool finish_all(std::chrono::milliseconds limit);

 private:
  std::mutex mutex_;
  int running_ = 0;
  bool ending_ = false;
};

}  // namespace veq::gio
