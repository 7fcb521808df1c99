#pragma once

#include <gio/gio.h>

G_BEGIN_DECLS

// GApplication that carries the activation token of a request between copies. A later copy adds
// the token its launcher gave it to what it sends the first; the first copy keeps the token of
// every request it receives in its activation-token property (see app_module_entry.h).
#define VEQ_TYPE_STARTER_APPLICATION (veq_starter_application_get_type())
G_DECLARE_FINAL_TYPE(VeqStarterApplication, veq_starter_application, VEQ, STARTER_APPLICATION,
                     GApplication)

GApplication* veq_starter_application_new(const char* identifier, GApplicationFlags flags);

// The token or startup id that this process's launcher gave it, if any, added to the platform
// data that goes to the running copy.
void veq_add_launcher_activation_token(GVariantBuilder* platform_data);

G_END_DECLS
