// JSON-GLib's functions that the bridge uses, bound on first call (see on_demand.h).
#include <json-glib/json-glib.h>

#include "shell-gtk/on-demand/on_demand.h"

namespace {
// One handle serves every function below, and the first of them to be called opens it. The name
// goes to dlopen as written.
constexpr const char* kJsonGlib = "libjson-glib-1.0.so.0";
}  // namespace

// Each use expands to a lambda with its own static pointer. Each forwarding function therefore
// resolves its symbol once, on its first call, and a symbol that cannot be found ends the program
// at that call.
#define VEQ_JSON(name) VEQ_ON_DEMAND(kJsonGlib, name)

extern "C" {

// These C definitions carry the library's exact names, so callers link here. dlsym on the
// library's own handle finds the library's definition rather than this one, so a forward never
// calls itself.
JsonBuilder* json_builder_new(void) { return VEQ_JSON(json_builder_new)(); }
JsonBuilder* json_builder_begin_array(JsonBuilder* builder) {
  return VEQ_JSON(json_builder_begin_array)(builder);
}
JsonBuilder* json_builder_end_array(JsonBuilder* builder) {
  return VEQ_JSON(json_builder_end_array)(builder);
}
JsonBuilder* json_builder_add_string_value(JsonBuilder* builder, const gchar* value) {
  return VEQ_JSON(json_builder_add_string_value)(builder, value);
}
JsonNode* json_builder_get_root(JsonBuilder* builder) {
  return VEQ_JSON(json_builder_get_root)(builder);
}
JsonParser* json_parser_new_immutable(void) { return VEQ_JSON(json_parser_new_immutable)(); }
gboolean json_parser_load_from_data(JsonParser* parser, const gchar* data, gssize length,
                                    GError** error) {
  return VEQ_JSON(json_parser_load_from_data)(parser, data, length, error);
}
JsonNode* json_parser_get_root(JsonParser* parser) {
  return VEQ_JSON(json_parser_get_root)(parser);
}
JsonNodeType json_node_get_node_type(JsonNode* node) {
  return VEQ_JSON(json_node_get_node_type)(node);
}
GType json_node_get_value_type(JsonNode* node) { return VEQ_JSON(json_node_get_value_type)(node); }
JsonObject* json_node_get_object(JsonNode* node) { return VEQ_JSON(json_node_get_object)(node); }
const gchar* json_node_get_string(JsonNode* node) { return VEQ_JSON(json_node_get_string)(node); }
// Forwards that return nothing call through the same pointer and drop no result.
void json_node_unref(JsonNode* node) { VEQ_JSON(json_node_unref)(node); }
JsonNode* json_object_get_member(JsonObject* object, const gchar* member_name) {
  return VEQ_JSON(json_object_get_member)(object, member_name);
}
char* json_to_string(JsonNode* node, gboolean pretty) {
  return VEQ_JSON(json_to_string)(node, pretty);
}

}  // extern "C"
