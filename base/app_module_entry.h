#pragma once

// What the starter and the application module agree on; nothing else passes between them, and
// only C types do.

#include <gio/gio.h>

G_BEGIN_DECLS

// The module's file, beside the starter's executable, is VEQ_APP_MODULE_FILE: the build names it
// after the module's target (starter/CMakeLists.txt).

// The module's one entry point. The starter calls it once this copy has registered `application`
// on the session bus as the first copy (or as an independent one, when uniqueness could not be
// checked), with the process's own arguments. It runs the program and ends the process; its
// result is the exit status should it ever return.
#define VEQ_APP_MODULE_ENTRY veq_meet_app_main
__attribute__((visibility("default"))) int VEQ_APP_MODULE_ENTRY(GApplication* application, int argc,
                                                                char** argv);
typedef int (*VeqAppModuleEntry)(GApplication* application, int argc, char** argv);

// The application's property that holds the activation token (or startup id) of the latest
// request that carried one: a second start, a link or an activation. A window manager that
// prevents focus stealing raises the window only with it.
#define VEQ_ACTIVATION_TOKEN_PROPERTY "activation-token"

G_END_DECLS
