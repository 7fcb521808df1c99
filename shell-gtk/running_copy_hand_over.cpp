// A later copy's hand-over before it builds anything of its own: one call to the running
// copy's GApplication, in the form that GApplication's own later copies use
// (org.gtk.Application.CommandLine with the argument list, the working directory and the
// launcher's activation token). It spares such a copy the record, an application object of its
// own and the bus name request with its round trips. When no copy answers, the application is
// built as before, and its registration decides whether this copy is the first.
#include <gio/gio.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "shell-gtk/activation_token.h"
#include "shell-gtk/glib_ptr.h"
#include "shell-gtk/own_command_line.h"
#include "shell/builder.h"

namespace veq::gtk {

namespace {

// Where GApplication serves an identifier: dots become slashes, dashes underscores.
std::string object_path_of(std::string_view identifier) {
  std::string path = "/";
  for (char c : identifier) path += c == '.' ? '/' : c == '-' ? '_' : c;
  return path;
}

GVariant* arguments_variant() {
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_BYTESTRING_ARRAY);
  for (const auto& argument : own_command_line()) {
    g_variant_builder_add_value(&arguments, g_variant_new_bytestring(argument.c_str()));
  }
  return g_variant_builder_end(&arguments);
}

GVariant* platform_data_variant() {
  GVariantBuilder data;
  g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
  GCharPtr directory(g_get_current_dir());
  g_variant_builder_add(&data, "{sv}", "cwd", g_variant_new_bytestring(directory.get()));
  add_launcher_activation_token(&data);
  return g_variant_builder_end(&data);
}

// The running copy's answer, or nothing when none took the hand-over: no copy owns the name
// (it is not started for the call), no session bus, or any other failure.
std::optional<int> hand_over_to(std::string_view identifier) {
  const std::string name(identifier);
  if (!g_application_id_is_valid(name.c_str())) return std::nullopt;
  ErrorSlot bus_error;
  GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, bus_error.out()));
  if (!bus) return std::nullopt;
  // The application shares this connection later: losing the bus must not end the process.
  g_dbus_connection_set_exit_on_close(bus.get(), FALSE);
  const std::string path = object_path_of(identifier);
  // The running copy prints nothing back, so nothing is served at the path for its output.
  const std::string output_path = path + "/CommandLine/0";
  ErrorSlot call_error;
  GVariantPtr reply(g_dbus_connection_call_sync(
      bus.get(), name.c_str(), path.c_str(), "org.gtk.Application", "CommandLine",
      g_variant_new("(o@aay@a{sv})", output_path.c_str(), arguments_variant(),
                    platform_data_variant()),
      G_VARIANT_TYPE("(i)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, G_MAXINT, nullptr, call_error.out()));
  if (!reply) return std::nullopt;
  gint32 status = 0;
  g_variant_get(reply.get(), "(i)", &status);
  return status;
}

}  // namespace

}  // namespace veq::gtk

namespace veq::shell {

void Builder::hand_over_to_running_copy(std::string_view identifier) const {
  bool unique = false;
  for (const auto& service : services_) unique |= service.kind == Service::Kind::single_instance;
  if (!unique) return;
  if (auto status = gtk::hand_over_to(identifier)) {
    std::fflush(nullptr);
    std::exit(*status);
  }
}

}  // namespace veq::shell
