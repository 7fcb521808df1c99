#pragma once

#include <memory>

#include "shell/app_config.h"
#include "shell/expected.h"
#include "shell/setup.h"

namespace veq::gio {

class Runtime;

// The windowing half of the backend: GTK and the web engine. The rest of the backend is GIO
// alone and is tested without a display.
class UiModule {
 public:
  virtual ~UiModule() = default;
  virtual shell::Status open_display() = 0;
  virtual std::unique_ptr<shell::WindowBuilder> window_builder(std::shared_ptr<Runtime> runtime,
                                                               const shell::WindowEntry& entry) = 0;
};

// Defined in gtk/.
std::unique_ptr<UiModule> make_ui_module();

}  // namespace veq::gio
