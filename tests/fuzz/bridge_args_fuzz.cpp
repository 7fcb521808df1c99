// libFuzzer target for the bridge's argument decoding. The first byte picks which text members
// are asked for, the rest is the argument JSON a page sent. Decoding must give either the bridge's
// error for this command or one value per name; and values written back with the bridge's own
// JSON writer must decode to the same values.
#include <glib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell-linux/gio/bridge_json.h"

namespace {

using veq::gio::decode_text_arguments;
using veq::gio::json_string_array;

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view detail) {
  std::fprintf(stderr, "%s\n  input:  \"%.*s\"\n  detail: \"%.*s\"\n", what,
               static_cast<int>(input.size()), input.data(), static_cast<int>(detail.size()),
               detail.data());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::vector<std::string> ALL = {"action", "value", "", "\xC3\xA9"};
  std::vector<std::string> names;
  for (std::size_t i = 0; i < ALL.size(); ++i) {
    if (data[0] & (1u << i)) names.push_back(ALL[i]);
  }
  const std::string_view json(reinterpret_cast<const char*>(data + 1), size - 1);

  const auto decoded = decode_text_arguments("open_meet", json, names);
  if (!decoded) {
    if (!decoded.error().message.starts_with("invalid arguments for command open_meet: ")) {
      fail("error without the bridge's prefix", json, decoded.error().message);
    }
    return 0;
  }
  if (decoded->size() != names.size()) fail("one value per name expected", json, "");

  // Write the values back as an object of texts and read them again.
  std::string object = "{";
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = json_string_array({names[i]});
    const std::string value = json_string_array({(*decoded)[i]});
    if (!g_utf8_validate(value.data(), static_cast<gssize>(value.size()), nullptr)) {
      fail("decoded value written as text that is no UTF-8", json, value);
    }
    if (i) object += ",";
    // Each array holds exactly one string: without its brackets it is that string's literal.
    object += name.substr(1, name.size() - 2) + ":" + value.substr(1, value.size() - 2);
  }
  object += "}";
  const auto again = decode_text_arguments("open_meet", object, names);
  if (!again) fail("written values do not decode", json, again.error().message);
  if (*again != *decoded) fail("values change when written and read again", json, object);
  return 0;
}
