#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace veq::gtk {

struct MemoryPressureSettingsFree {
  void operator()(WebKitMemoryPressureSettings* settings) const {
    webkit_memory_pressure_settings_free(settings);
  }
};
using MemoryPressureSettingsPtr =
    std::unique_ptr<WebKitMemoryPressureSettings, MemoryPressureSettingsFree>;

// How the web processes watch their own memory use.
MemoryPressureSettingsPtr web_process_memory_pressure();

}  // namespace veq::gtk
