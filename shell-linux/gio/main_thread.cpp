/*
 * Marshals work onto the default GLib main context. Each posted function is copied to the heap,
 * run once by run_once, then deleted by delete_work.
 */
#include "shell-linux/gio/main_thread.h"

#include <glib.h>

#include <future>
#include <memory>

namespace veq::gio {

namespace {

gboolean run_once(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_work(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

bool on_main_thread() { return g_main_context_is_owner(g_main_context_default()); }

void post_to_main(std::function<void()> work) {
  g_main_context_invoke_full(g_main_context_default(), G_PRIORITY_DEFAULT, run_once,
                             new std::function<void()>(std::move(work)), delete_work);
}

void run_on_main_and_wait(const std::function<void()>& work) {
  // Running directly avoids waiting on a loop that this very thread must turn.
  if (on_main_thread()) {
    work();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  // The reference captures hold because the wait below keeps work and done alive until the work
  // has run.
  post_to_main([&] {
    work();
    done.set_value();
  });
  finished.wait();
}

}  // namespace veq::gio
