/*
 * Converts between bridge JSON and strings with json-glib. decode_text_arguments parses the
 * argument object and pulls out the named members as UTF-8 strings, in the order of the names.
 * json_string_array builds the string arrays used in answers. Every decode error starts with a
 * prefix naming the command.
 */
#include "shell-linux/gio/bridge_json.h"

#include <json-glib/json-glib.h>

#include "base/glib_ptr.h"

namespace veq::gio {

shell::Expected<std::vector<std::string>> decode_text_arguments(
    std::string_view command, std::string_view arguments_json,
    const std::vector<std::string>& names) {
  const std::string prefix = "invalid arguments for command " + std::string(command) + ": ";
  glib::GObjectPtr<JsonParser> parser(json_parser_new_immutable());
  glib::ErrorSlot error;
  if (!json_parser_load_from_data(parser.get(), arguments_json.data(),
                                  static_cast<gssize>(arguments_json.size()), error.out())) {
    // A parse failure carries json-glib's own message after the prefix.
    return shell::Error{prefix + error.message()};
  }
  JsonNode* root = json_parser_get_root(parser.get());
  // A missing root, or a root that is an array, number or string, is refused.
  if (!root || !JSON_NODE_HOLDS_OBJECT(root)) return shell::Error{prefix + "expected an object"};
  JsonObject* object = json_node_get_object(root);

  std::vector<std::string> values;
  for (const auto& name : names) {
    JsonNode* member = json_object_get_member(object, name.c_str());
    // Extra members are ignored, and the first missing or wrong member ends the decode.
    if (!member) return shell::Error{prefix + "missing required key " + name};
    // Only string values pass: null, numbers, booleans, arrays and objects all fail.
    if (!JSON_NODE_HOLDS_VALUE(member) || json_node_get_value_type(member) != G_TYPE_STRING) {
      return shell::Error{prefix + name + " must be a string"};
    }
    const char* text = json_node_get_string(member);
    // A lone surrogate escape decodes to bytes that are no UTF-8; such text is not text.
    if (!g_utf8_validate(text, -1, nullptr))
      return shell::Error{prefix + name + " must be a string"};
    values.emplace_back(text);
  }
  return values;
}

std::string json_string_array(const std::vector<std::string>& items) {
  glib::GObjectPtr<JsonBuilder> builder(json_builder_new());
  json_builder_begin_array(builder.get());
  for (const auto& item : items) json_builder_add_string_value(builder.get(), item.c_str());
  json_builder_end_array(builder.get());
  const glib::Owned<JsonNode, json_node_unref> root(json_builder_get_root(builder.get()));
  // FALSE gives compact output, so the items x and y become ["x","y"].
  glib::GCharPtr text(json_to_string(root.get(), FALSE));
  return text.get();
}

}  // namespace veq::gio
