#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace veq::desktop_ui {

// The texts of the document's inline script elements (those without a src attribute), in
// document order. Reads the plain markup of our own pages, not arbitrary HTML: comments and
// "<script" inside attribute values are not recognised.
std::vector<std::string_view> inline_scripts(std::string_view html);

}  // namespace veq::desktop_ui
