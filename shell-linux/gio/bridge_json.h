#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/expected.h"

namespace veq::gio {

// Reads the named text members, in order, from a call's JSON argument object. A missing member,
// one that is not text, or arguments that are not an object give the bridge's own error.
shell::Expected<std::vector<std::string>> decode_text_arguments(
    std::string_view command, std::string_view arguments_json,
    const std::vector<std::string>& names);

// A JSON array of strings, as the bridge hands lists of links to pages.
std::string json_string_array(const std::vector<std::string>& items);

}  // namespace veq::gio
