#include "starter/start.h"

#include <dlfcn.h>
#include <gio/gio.h>
#include <stdlib.h>
#include <string.h>

#include "base/app_module_entry.h"
#include "base/fatal.h"
#include "starter/hand_over.h"
#include "starter/starter_application.h"

static gboolean register_application(GApplication* application, GError** error) {
  // A first copy that dies while this one hands over leaves the check undecided; asked again,
  // the bus finds its name free and this copy becomes the first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    g_clear_error(error);
    if (g_application_register(application, NULL, error)) return TRUE;
  }
  // Uniqueness could not be checked: run as an independent copy rather than not at all.
  g_application_set_flags(application,
                          g_application_get_flags(application) | G_APPLICATION_NON_UNIQUE);
  g_clear_error(error);
  return g_application_register(application, NULL, error);
}

// Loaded for the life of the process: everything that runs from here on lives in it. Lazily, so
// that the toolkit's and the engine's libraries bind their functions as they were built to, most
// on first call, and not all before the window can start; the module itself binds at load.
G_NORETURN static void run_module(GApplication* application, const char* module_path, int argc,
                                  char** argv) {
  void* module = dlopen(module_path, RTLD_LAZY | RTLD_LOCAL);
  if (!module) veq_fatal(VEQ_START_FAILED ": %s", dlerror());
  VeqAppModuleEntry entry = NULL;
  void* symbol = dlsym(module, G_STRINGIFY(VEQ_APP_MODULE_ENTRY));
  if (!symbol) veq_fatal(VEQ_START_FAILED ": %s", dlerror());
  memcpy(&entry, &symbol, sizeof entry);  // ISO C has no cast from object to function pointer
  exit(entry(application, argc, argv));
}

int veq_start(const char* identifier, const char* module_path, int argc, char** argv) {
  if (!g_application_id_is_valid(identifier))
    veq_fatal(VEQ_START_FAILED ": invalid application identifier");
  // Held until the application has registered on it, so that it is made only once.
  g_autoptr(GDBusConnection) bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, NULL);
  if (bus) {
    // Losing the bus takes away the tray and the hand-over, never the window.
    g_dbus_connection_set_exit_on_close(bus, FALSE);
    int status = 0;
    if (veq_hand_over_to_running_copy(bus, identifier, argc, argv, &status)) return status;
  }

  g_autoptr(GApplication) application = veq_starter_application_new(
      identifier, G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_HANDLES_OPEN);
  g_autoptr(GError) error = NULL;
  if (!register_application(application, &error))
    veq_fatal(VEQ_START_FAILED ": %s", error->message);
  if (g_application_get_is_remote(application)) {
    // Another copy took the name after the hand-over above found none.
    return g_application_run(application, argc, argv);
  }
  run_module(application, module_path, argc, argv);
}
