// The program's process entry, in the application module: the starter calls it once this copy
// is the first.
#include "app/run.h"
#include "base/app_module_entry.h"
#include "shell-linux/gio/started_application.h"

int VEQ_APP_MODULE_ENTRY(GApplication* application, int argc, char** argv) {
  veq::gio::adopt_started_application({application, argc, argv});
  veq::app::run();
  return 0;
}
