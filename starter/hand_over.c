// A later copy's hand-over before it builds anything of its own: one call to the running copy's
// GApplication, in the form that GApplication's own later copies use
// (org.gtk.Application.CommandLine with the argument list, the working directory and the
// launcher's activation token). It spares such a copy an application object of its own and
// the bus name request with its round trips.
#include "starter/hand_over.h"

#include "starter/starter_application.h"

// Where GApplication serves an identifier: dots become slashes, dashes underscores.
static char* object_path_of(const char* identifier) {
  GString* path = g_string_new("/");
  for (const char* c = identifier; *c; ++c) {
    g_string_append_c(path, *c == '.' ? '/' : *c == '-' ? '_' : *c);
  }
  return g_string_free(path, FALSE);
}

static GVariant* arguments_variant(int argc, char** argv) {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_BYTESTRING_ARRAY);
  for (int i = 0; i < argc; ++i) {
    g_variant_builder_add_value(&arguments, g_variant_new_bytestring(argv[i]));
  }
  return g_variant_builder_end(&arguments);
}

static GVariant* platform_data_variant(void) {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
  g_autofree char* directory = g_get_current_dir();
  g_variant_builder_add(&data, "{sv}", "cwd", g_variant_new_bytestring(directory));
  veq_add_launcher_activation_token(&data);
  return g_variant_builder_end(&data);
}

gboolean veq_hand_over_to_running_copy(GDBusConnection* bus, const char* identifier, int argc,
                                       char** argv, int* status) {
  g_autofree char* path = object_path_of(identifier);
  // The running copy prints nothing back, so nothing is served at the path for its output.
  g_autofree char* output_path = g_strconcat(path, "/CommandLine/0", NULL);
  g_autoptr(GVariant) reply = g_dbus_connection_call_sync(
      bus, identifier, path, "org.gtk.Application", "CommandLine",
      g_variant_new("(o@aay@a{sv})", output_path, arguments_variant(argc, argv),
                    platform_data_variant()),
      G_VARIANT_TYPE("(i)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, NULL, NULL);
  if (!reply) return FALSE;
  gint32 answer = 0;
  g_variant_get(reply, "(i)", &answer);
  *status = answer;
  return TRUE;
}
