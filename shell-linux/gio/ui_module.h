#pragma once

#include <functional>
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
  // Where the web engine keeps the pages' site data, as it was decided when the engine was set
  // up (here, when it has not been yet).
  virtual shell::SiteDataStorage site_data(const shell::AppConfig& config) = 0;
};

// Makes the windowing half when the first copy runs; the program's assembly passes it in.
using UiModuleFactory = std::function<std::unique_ptr<UiModule>()>;

}  // namespace veq::gio
