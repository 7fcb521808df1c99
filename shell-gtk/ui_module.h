#pragma once

#include <memory>

#include "shell/app_config.h"
#include "shell/expected.h"
#include "shell/setup.h"

namespace veq::gtk {

class GtkRuntime;

// The windowing half of the backend: GTK and the web engine. It lives in a module of its own
// that only the first copy loads, so a copy that merely hands over to a running one never
// loads the toolkit or touches the display.
class UiModule {
 public:
  virtual ~UiModule() = default;
  virtual shell::Status open_display() = 0;
  virtual std::unique_ptr<shell::WindowBuilder> window_builder(std::shared_ptr<GtkRuntime> runtime,
                                                               const shell::WindowEntry& entry) = 0;
};

// Loads the module from the program's own folder.
shell::Expected<std::unique_ptr<UiModule>> load_ui_module();

}  // namespace veq::gtk

// The module's one entry point.
extern "C" veq::gtk::UiModule* veq_create_ui_module();
