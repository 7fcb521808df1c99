#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veq::qt {

// A page of the program's own scheme, with the head elements that stand for the answer's
// headers, which this engine's scheme handlers cannot send: the policy as a
// <meta http-equiv="Content-Security-Policy"> and each "Link" header as a <link>. They come
// first in the document, after its doctype, so the policy covers everything the page holds.
// A header that no element can stand for is left out.
std::string with_head_elements(std::string_view html, const std::optional<std::string>& policy,
                               const std::vector<std::pair<std::string, std::string>>& headers);

}  // namespace veq::qt
