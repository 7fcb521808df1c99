/*
 * Inserts a Content-Security-Policy meta element into an HTML document's text. The policy is
 * escaped for a double-quoted attribute, and the element goes after a leading doctype or else at
 * the start.
 */
#include "shell-linux/qt/page_head.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace veq::qt {
namespace {

// An ASCII case-insensitive comparison. The cast to unsigned char keeps tolower defined for bytes
// above 127.
bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// Escapes the characters that could end the attribute or open markup, so a"b becomes a&quot;b.
std::string attribute(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Where the element goes: after a doctype that opens the document, else at its start (an
// element before the doctype would put the page into quirks mode).
std::size_t insertion_point(std::string_view html) {
  std::size_t start = 0;
  // A UTF-8 byte-order mark is stepped over, so the element lands after it.
  if (html.starts_with("\xEF\xBB\xBF")) start = 3;
  while (start < html.size() && std::isspace(static_cast<unsigned char>(html[start]))) ++start;
  constexpr std::string_view DOCTYPE = "<!doctype";
  // For example, in "  <!DOCTYPE html><p>" the doctype starts at 2 and its '>' is at 16, so the
  // element goes in at 17.
  if (html.size() - start >= DOCTYPE.size() &&
      equals_ignoring_case(html.substr(start, DOCTYPE.size()), DOCTYPE)) {
    const auto close = html.find('>', start);
    if (close != std::string_view::npos) return close + 1;
  }
  // When the doctype has no '>', or there is no doctype, the element goes at the first character
  // that is not whitespace.
  return start;
}

}  // namespace

std::string with_policy_element(std::string_view html, std::string_view policy) {
  const std::string element =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + attribute(policy) + "\">";
  const std::size_t at = insertion_point(html);
  std::string out;
  // Reserves the exact final length, so the three appends never reallocate.
  out.reserve(html.size() + element.size());
  out.append(html.substr(0, at)).append(element).append(html.substr(at));
  return out;
}

}  // namespace veq::qt
