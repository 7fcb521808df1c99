/*
 * Defines a GApplication subclass that moves launcher activation tokens between copies. In the
 * copy that receives a request, before_emit stores the request's token for the next focus request.
 * In a copy that forwards its start, add_platform_data appends its own launcher's token. Both
 * chain to GApplication's handler, and new_application creates instances of this type with the
 * given identifier and flags.
 */
#include "shell-gtk/veq_application.h"

#include "shell-gtk/activation_token.h"

namespace {

struct VeqApplication {
  GApplication parent_instance;
};

struct VeqApplicationClass {
  GApplicationClass parent_class;
};

G_DEFINE_TYPE(VeqApplication, veq_application, G_TYPE_APPLICATION)

// Keys of the platform data under which launchers pass the token.
constexpr const char* kTokenKeys[] = {"activation-token", "desktop-startup-id"};

void veq_application_before_emit(GApplication* application, GVariant* platform_data) {
  // The first key holding a non-empty string wins. A request with neither key leaves the token
  // offered earlier in place.
  for (const char* key : kTokenKeys) {
    const char* token = nullptr;
    if (g_variant_lookup(platform_data, key, "&s", &token) && token && *token) {
      veq::gtk::offer_activation_token(token);
      break;
    }
  }
  G_APPLICATION_CLASS(veq_application_parent_class)->before_emit(application, platform_data);
}

// In a second copy: hand the token that its launcher gave it to the first copy.
void veq_application_add_platform_data(GApplication* application, GVariantBuilder* builder) {
  // GApplication's own entries, such as the working directory, are added first, and the token
  // follows.
  G_APPLICATION_CLASS(veq_application_parent_class)->add_platform_data(application, builder);
  veq::gtk::add_launcher_activation_token(builder);
}

void veq_application_class_init(VeqApplicationClass* klass) {
  auto* application_class = G_APPLICATION_CLASS(klass);
  application_class->before_emit = veq_application_before_emit;
  application_class->add_platform_data = veq_application_add_platform_data;
}

void veq_application_init(VeqApplication*) {}

}  // namespace

namespace veq::gtk {

GApplication* new_application(const char* identifier, GApplicationFlags flags) {
  return G_APPLICATION(g_object_new(veq_application_get_type(), "application-id", identifier,
                                    "flags", flags, nullptr));
}

}  // namespace veq::gtk
