#include "json_vectors.h"

#include <string_view>

namespace veq::url::testing {

std::string vector_path(const char* file_name) {
  return std::string(VEQ_URL_TESTDATA_DIR) + "/" + file_name;
}

namespace {

// JSON strings may hold U+0000, which json-glib's NUL-terminated strings would cut short. The
// file's "\u0000" escapes become this private-use code point, which string_member turns back.
constexpr std::string_view NUL_ESCAPE = "\\u0000";
constexpr std::string_view NUL_STAND_IN = "\\uDBFF\\uDFFD";
constexpr std::string_view NUL_STAND_IN_UTF8 = "\xF4\x8F\xBF\xBD";

std::string with_nul_stand_ins(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\') {
      out.push_back(json[i]);
    } else if (json.substr(i, NUL_ESCAPE.size()) == NUL_ESCAPE) {
      out.append(NUL_STAND_IN);
      i += NUL_ESCAPE.size() - 1;
    } else {
      out.append(json.substr(i, 2));
      ++i;
    }
  }
  return out;
}

}  // namespace

JsonFile::JsonFile(const std::string& path) : parser_(json_parser_new()) {
  gchar* contents = nullptr;
  gsize length = 0;
  glib::ErrorSlot error;
  if (!g_file_get_contents(path.c_str(), &contents, &length, error.out())) {
    error_ = "cannot read the test vectors at " + path + ": " + error.message();
    return;
  }
  const glib::GCharPtr owned_contents(contents);
  const std::string text(contents, length);
  if (text.find(NUL_STAND_IN_UTF8) != std::string::npos ||
      text.find("\\uDBFF") != std::string::npos || text.find("\\udbff") != std::string::npos) {
    error_ = path + " holds U+10FFFD, which the loader needs for U+0000";
    return;
  }
  const std::string json = with_nul_stand_ins(text);
  if (!json_parser_load_from_data(parser_.get(), json.data(), static_cast<gssize>(json.size()),
                                  error.out())) {
    error_ = path + " is not valid JSON: " + error.message();
  }
}

JsonNode* JsonFile::root() const { return json_parser_get_root(parser_.get()); }

std::optional<std::string> string_member(JsonObject* object, const char* name) {
  if (!json_object_has_member(object, name)) return std::nullopt;
  JsonNode* node = json_object_get_member(object, name);
  if (JSON_NODE_HOLDS_NULL(node)) return std::nullopt;
  std::string value = json_node_get_string(node);
  for (std::size_t at = value.find(NUL_STAND_IN_UTF8); at != std::string::npos;
       at = value.find(NUL_STAND_IN_UTF8, at + 1)) {
    value.replace(at, NUL_STAND_IN_UTF8.size(), 1, '\0');
  }
  return value;
}

std::string api_getter(const Url& url, const std::string& name) {
  if (name == "href") return url.href();
  if (name == "protocol") return std::string(url.scheme()) + ":";
  if (name == "username") return std::string(url.username());
  if (name == "password") return std::string(url.password());
  if (name == "hostname") return std::string(url.host());
  const std::string port = url.port() ? std::to_string(*url.port()) : "";
  if (name == "port") return port;
  if (name == "host") return std::string(url.host()) + (port.empty() ? "" : ":" + port);
  if (name == "pathname") return std::string(url.path());
  if (name == "search") {
    const auto query = url.query();
    return query && !query->empty() ? "?" + std::string(*query) : "";
  }
  if (name == "hash") {
    const auto fragment = url.fragment();
    return fragment && !fragment->empty() ? "#" + std::string(*fragment) : "";
  }
  if (name == "origin") return url.origin();
  return "<no getter " + name + ">";
}

}  // namespace veq::url::testing
