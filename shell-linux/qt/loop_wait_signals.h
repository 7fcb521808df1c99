#pragma once

namespace veq::qt {

// The GIO half runs GLib's main loop itself, so Qt's own loop, which tells its event dispatcher's
// listeners that it is about to wait and that it woke, never runs. Qt's Wayland plugin sends the
// requests it queued (a window's first frame among them) only when told so: without this a
// window never reaches a Wayland compositor. Tells them on GLib's main context from now until
// stop_loop_wait_signals().
void start_loop_wait_signals();
void stop_loop_wait_signals();

}  // namespace veq::qt
