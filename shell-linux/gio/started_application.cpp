#include "shell-linux/gio/started_application.h"

#include <utility>

#include "base/app_module_entry.h"
#include "base/glib_ptr.h"
#include "shell-linux/gio/activation_token.h"

namespace veq::gio {

namespace {

std::optional<StartedApplication> adopted;

void on_activation_token(GObject* application, GParamSpec*, gpointer) {
  gchar* value = nullptr;
  g_object_get(application, VEQ_ACTIVATION_TOKEN_PROPERTY, &value, nullptr);
  const glib::GCharPtr token(value);
  if (token && *token) offer_activation_token(token.get());
}

}  // namespace

void adopt_started_application(StartedApplication started) {
  // Requests reach the application only once its loop runs, so none is missed from here.
  g_signal_connect(started.application, "notify::" VEQ_ACTIVATION_TOKEN_PROPERTY,
                   G_CALLBACK(on_activation_token), nullptr);
  adopted = started;
}

std::optional<StartedApplication> take_started_application() {
  return std::exchange(adopted, std::nullopt);
}

}  // namespace veq::gio
