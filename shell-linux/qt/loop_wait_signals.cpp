#include "shell-linux/qt/loop_wait_signals.h"

#include <glib.h>
#include <QtCore/QAbstractEventDispatcher>

namespace veq::qt {
namespace {

GSource* source = nullptr;

// Runs before each wait of the loop: Qt's listeners hear what its own loop tells them then.
gboolean prepare(GSource*, gint* timeout) {
  *timeout = -1;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    Q_EMIT dispatcher->aboutToBlock();
  }
  return FALSE;
}

// Runs once the wait has ended.
gboolean check(GSource*) {
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    Q_EMIT dispatcher->awake();
  }
  return FALSE;
}

GSourceFuncs funcs = {prepare, check, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void start_loop_wait_signals() {
  if (source) return;
  source = g_source_new(&funcs, sizeof(GSource));
  g_source_set_name(source, "veq-qt-loop-wait-signals");
  g_source_attach(source, nullptr);
}

void stop_loop_wait_signals() {
  if (!source) return;
  g_source_destroy(source);
  g_source_unref(source);
  source = nullptr;
}

}  // namespace veq::qt
