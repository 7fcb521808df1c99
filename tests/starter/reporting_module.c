// An application module for the starter's tests: says on standard output what it was given and
// ends with 42.
#include <gio/gio.h>
#include <stdio.h>

#include "base/app_module_entry.h"

int VEQ_APP_MODULE_ENTRY(GApplication* application, int argc, char** argv) {
  const GApplicationFlags flags = g_application_get_flags(application);
  printf("%s registered=%d remote=%d unique=%d", g_application_get_application_id(application),
         g_application_get_is_registered(application), g_application_get_is_remote(application),
         (flags & G_APPLICATION_NON_UNIQUE) == 0);
  for (int i = 1; i < argc; ++i) printf(" %s", argv[i]);
  printf("\n");
  return 42;
}
