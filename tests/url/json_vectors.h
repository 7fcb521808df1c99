#pragma once

#include <json-glib/json-glib.h>

#include <memory>
#include <optional>
#include <string>

#include "base/glib_ptr.h"
#include "url/url.h"

namespace veq::url::testing {

// Path of a file of the web-platform-tests URL vectors kept in tests/url/data.
std::string vector_path(const char* file_name);

// A JSON test-vector file, read whole; error() says why when it could not be.
class JsonFile {
 public:
  explicit JsonFile(const std::string& path);
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  JsonNode* root() const;

 private:
  glib::GObjectPtr<JsonParser> parser_;
  std::string error_;
};

// A string member; nothing when it is absent or null.
std::optional<std::string> string_member(JsonObject* object, const char* name);

// The URL API's getter of that name (href, protocol, username, password, host, hostname, port,
// pathname, search, hash, origin) on a record.
std::string api_getter(const Url& url, const std::string& name);

// Names of the getters api_getter knows.
inline constexpr const char* API_GETTERS[] = {"href",   "protocol", "username", "password",
                                              "host",   "hostname", "port",     "pathname",
                                              "search", "hash",     "origin"};

}  // namespace veq::url::testing
