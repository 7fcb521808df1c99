#include "shell-linux/gtk/memory_pressure.h"

namespace veq::gtk {

namespace {

// Each look at its own use has a web process read all of /proc/self/smaps (over a thousand
// mappings, several milliseconds), the largest part of what the program costs while it waits
// hidden in the tray. Once a minute in place of the engine's twice: the system running short of
// memory still reaches the web processes within seconds, through the engine's system-wide
// monitor in this process; only a page growing past the engine's own thresholds (from a third
// of 3 GB by default) on a machine with memory to spare is noticed up to a minute later.
constexpr double POLL_SECONDS = 60.0;

}  // namespace

MemoryPressureSettingsPtr web_process_memory_pressure() {
  MemoryPressureSettingsPtr settings(webkit_memory_pressure_settings_new());
  webkit_memory_pressure_settings_set_poll_interval(settings.get(), POLL_SECONDS);
  return settings;
}

}  // namespace veq::gtk
