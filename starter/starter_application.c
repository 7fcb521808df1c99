/*
 * A GApplication subclass that carries the launcher's activation token as a string property. When
 * sending, veq_add_launcher_activation_token puts the token from XDG_ACTIVATION_TOKEN, or else
 * DESKTOP_STARTUP_ID, into the platform data under "activation-token"; both the direct hand-over
 * and GApplication's own add_platform_data use it. When receiving, before_emit reads
 * "activation-token" or "desktop-startup-id" from the incoming platform data and sets the property
 * before the parent emits the request, so its handlers can read the token of that request.
 */
#include "starter/starter_application.h"

#include "base/app_module_entry.h"

struct _VeqStarterApplication {
  GApplication parent_instance;
  // An owned copy, replaced in set_property and freed in finalize; NULL until a request carries a
  // token.
  char* activation_token;
};

G_DEFINE_FINAL_TYPE(VeqStarterApplication, veq_starter_application, G_TYPE_APPLICATION)

enum { PROP_ACTIVATION_TOKEN = 1, N_PROPERTIES };
// Slot 0 stays NULL, as g_object_class_install_properties expects.
static GParamSpec* properties[N_PROPERTIES];

// Keys of the platform data under which launchers pass the token.
static const char* const token_keys[] = {"activation-token", "desktop-startup-id"};

void veq_add_launcher_activation_token(GVariantBuilder* platform_data) {
  static const char* const variables[] = {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"};
  // The first variable that is set, non-empty and UTF-8 wins; with neither, nothing is added.
  for (size_t i = 0; i < G_N_ELEMENTS(variables); ++i) {
    const char* token = g_getenv(variables[i]);
    // A token that is no UTF-8 cannot be a string of the platform data; it is dropped.
    if (!token || !*token || !g_utf8_validate(token, -1, NULL)) continue;
    g_variant_builder_add(platform_data, "{sv}", "activation-token", g_variant_new_string(token));
    return;
  }
}

static void before_emit(GApplication* application, GVariant* platform_data) {
  for (size_t i = 0; i < G_N_ELEMENTS(token_keys); ++i) {
    const char* token = NULL;
    // "&s" borrows the string from the variant; set_property duplicates it, so it need not outlive
    // this call.
    if (g_variant_lookup(platform_data, token_keys[i], "&s", &token) && token && *token) {
      g_object_set(application, VEQ_ACTIVATION_TOKEN_PROPERTY, token, NULL);
      // A request with neither key leaves the property as an earlier request set it.
      break;
    }
  }
  // Chained after the property is set, so the parent's handling of the request already sees the
  // new token.
  G_APPLICATION_CLASS(veq_starter_application_parent_class)
      ->before_emit(application, platform_data);
}

// In a later copy that hands over through GApplication itself.
static void add_platform_data(GApplication* application, GVariantBuilder* builder) {
  // The parent's entries go in first, then the token.
  G_APPLICATION_CLASS(veq_starter_application_parent_class)
      ->add_platform_data(application, builder);
  veq_add_launcher_activation_token(builder);
}

static void get_property(GObject* object, guint id, GValue* value, GParamSpec* spec) {
  VeqStarterApplication* self = VEQ_STARTER_APPLICATION(object);
  if (id == PROP_ACTIVATION_TOKEN) {
    g_value_set_string(value, self->activation_token);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

static void set_property(GObject* object, guint id, const GValue* value, GParamSpec* spec) {
  VeqStarterApplication* self = VEQ_STARTER_APPLICATION(object);
  if (id == PROP_ACTIVATION_TOKEN) {
    g_free(self->activation_token);
    self->activation_token = g_value_dup_string(value);
  } else {
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, spec);
  }
}

static void finalize(GObject* object) {
  g_free(VEQ_STARTER_APPLICATION(object)->activation_token);
  G_OBJECT_CLASS(veq_starter_application_parent_class)->finalize(object);
}

static void veq_starter_application_class_init(VeqStarterApplicationClass* klass) {
  GObjectClass* object_class = G_OBJECT_CLASS(klass);
  object_class->get_property = get_property;
  object_class->set_property = set_property;
  object_class->finalize = finalize;
  GApplicationClass* application_class = G_APPLICATION_CLASS(klass);
  application_class->before_emit = before_emit;
  application_class->add_platform_data = add_platform_data;
  // Every request notifies, also one that carries the same token as the last.
  properties[PROP_ACTIVATION_TOKEN] = g_param_spec_string(
      VEQ_ACTIVATION_TOKEN_PROPERTY, NULL, NULL, NULL, G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS);
  g_object_class_install_properties(object_class, N_PROPERTIES, properties);
}

static void veq_starter_application_init(VeqStarterApplication* self) { (void)self; }

// The flags pass through unchanged; veq_start asks for command-line and open handling.
GApplication* veq_starter_application_new(const char* identifier, GApplicationFlags flags) {
  return G_APPLICATION(g_object_new(VEQ_TYPE_STARTER_APPLICATION, "application-id", identifier,
                                    "flags", flags, NULL));
}
