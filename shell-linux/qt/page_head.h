#pragma once

#include <string>
#include <string_view>

namespace veq::qt {

// A page of the program's own scheme with its policy in its own head, as a
// <meta http-equiv="Content-Security-Policy">: this engine's scheme handlers cannot send
// headers. The element comes first in the document, after its doctype, so the policy covers
// everything the page holds.
std::string with_policy_element(std::string_view html, std::string_view policy);

}  // namespace veq::qt
