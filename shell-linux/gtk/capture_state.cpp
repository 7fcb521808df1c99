/*
 * Watches a view's camera and microphone capture properties and the end of its process, and passes
 * each new pair of states to the hook. All three handlers share one heap CaptureReport, which
 * remembers the state last told so that repeats are dropped.
 */
#include "shell-linux/gtk/capture_state.h"

#include <utility>

namespace veq::gtk {

namespace {

struct CaptureReport {
  std::shared_ptr<shell::Window> window;
  shell::CaptureHook hook;
  // Both devices start off, so a first notification that nothing is held is not passed on.
  shell::CaptureState told{};
};

CaptureReport& report_of(gpointer data) { return *static_cast<CaptureReport*>(data); }

void tell(CaptureReport& report, shell::CaptureState now) {
  // Camera and microphone notify separately; a notification that leaves the pair as it was tells
  // the hook nothing.
  if (now == report.told) return;
  report.told = now;
  report.hook(*report.window, now);
}

bool holds(WebKitMediaCaptureState state) { return state != WEBKIT_MEDIA_CAPTURE_STATE_NONE; }

void on_capture_state(WebKitWebView* view, GParamSpec*, gpointer data) {
  tell(
      report_of(data),
      shell::CaptureState{.camera = holds(webkit_web_view_get_camera_capture_state(view)),
                          .microphone = holds(webkit_web_view_get_microphone_capture_state(view))});
}

// A process that has ended holds no device, whatever the view last heard from it.
void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  tell(report_of(data), shell::CaptureState{});
}

}  // namespace

void report_capture_changes(WebKitWebView* view, std::shared_ptr<shell::Window> window,
                            shell::CaptureHook hook) {
  // Only the first connection's destroy notifier deletes the report; the other two handlers use
  // the same pointer without owning it.
  auto* report = new CaptureReport{.window = std::move(window), .hook = std::move(hook)};
  // The report goes with the view: freed when this first handler is disconnected.
  g_signal_connect_data(
      view, "notify::camera-capture-state", G_CALLBACK(on_capture_state), report,
      [](gpointer data, GClosure*) { delete static_cast<CaptureReport*>(data); },
      static_cast<GConnectFlags>(0));
  g_signal_connect(view, "notify::microphone-capture-state", G_CALLBACK(on_capture_state), report);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), report);
}

}  // namespace veq::gtk
