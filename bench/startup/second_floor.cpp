// The least a second copy can do: a GApplication with the program's identifier that finds the
// first copy on the session bus, hands it its command line and exits with the reply. The
// second-start benchmark holds the program's second copy against it.
#include <gio/gio.h>

#include "base/identity.h"

int main(int argc, char** argv) {
  GApplication* application = g_application_new(VEQ_APP_ID, G_APPLICATION_HANDLES_COMMAND_LINE);
  const int status = g_application_run(application, argc, argv);
  g_object_unref(application);
  return status;
}
