#include <dlfcn.h>

#include "shell-gtk/executable_directory.h"
#include "shell-gtk/ui_module.h"

namespace veq::gtk {

shell::Expected<std::unique_ptr<UiModule>> load_ui_module() {
  const std::string path = executable_directory() + "/libveq-meet-ui.so";
  // Kept loaded for the life of the process: windows and callbacks point into it. Functions are
  // bound on first call, as the program's own are: binding all of the toolkit's and the
  // engine's libraries here took about 4 ms more, before the window could start.
  void* library = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!library) return shell::Error{std::string("cannot load the window module: ") + dlerror()};
  auto create =
      reinterpret_cast<decltype(&veq_create_ui_module)>(dlsym(library, "veq_create_ui_module"));
  if (!create) return shell::Error{"the window module has no entry point: " + path};
  return std::unique_ptr<UiModule>(create());
}

}  // namespace veq::gtk
