// The least a second copy can do: a GApplication with the program's identifier that finds the
// first copy on the session bus, hands it its command line and exits with the reply. The
// second-start benchmark holds the program's second copy against it.
#include <gio/gio.h>

#include "base/glib_ptr.h"
#include "base/identity.h"

int main(int argc, char** argv) {
  const veq::glib::GObjectPtr<GApplication> application(
      g_application_new(VEQ_APP_ID, G_APPLICATION_HANDLES_COMMAND_LINE));
  return g_application_run(application.get(), argc, argv);
}
