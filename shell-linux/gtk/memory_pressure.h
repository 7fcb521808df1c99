#pragma once

#include <webkit2/webkit2.h>

#include "base/glib_ptr.h"

namespace veq::gtk {

using MemoryPressureSettingsPtr =
    glib::Owned<WebKitMemoryPressureSettings, webkit_memory_pressure_settings_free>;

// How the web processes watch their own memory use.
MemoryPressureSettingsPtr web_process_memory_pressure();

}  // namespace veq::gtk
