// The program's executable: it needs GLib and GIO alone. A later start hands its command line to
// the running copy and ends; the first registers the application and loads the application
// module from beside this executable, which runs everything else.
#include <gio/gio.h>
#include <stdio.h>

#include "base/app_module_entry.h"
#include "base/identity.h"
#include "starter/command_line.h"
#include "starter/early_end.h"
#include "starter/start.h"

// The folder of this executable, with symbolic links resolved: the command on PATH is a link to
// the program in its private folder, where its modules are.
static char* executable_directory(void) {
  g_autofree char* executable = g_file_read_link("/proc/self/exe", NULL);
  return executable ? g_path_get_dirname(executable) : g_strdup(".");
}

int main(int argc, char** argv) {
  veq_end_early_starts_on_signals();
  switch (veq_command_line_request(argc, argv)) {
    case VEQ_REQUEST_HELP:
      veq_print_usage(stdout);
      return 0;
    case VEQ_REQUEST_VERSION:
      veq_print_version(stdout);
      return 0;
    case VEQ_REQUEST_START:
      break;
  }
  g_autofree char* directory = executable_directory();
  g_autofree char* module = g_build_filename(directory, VEQ_APP_MODULE_FILE, NULL);
  return veq_start(VEQ_APP_ID, module, argc, argv);
}
