/*
 * Scans for "<script" ignoring case, skips to the tag's closing ">" outside quotes, then takes the
 * text up to the next "</script". The attributes between name and ">" are parsed just far enough
 * to see whether one is named src; scripts with src are dropped. Returned views point into html.
 */
#include "desktop-ui/inline_scripts.h"

#include <algorithm>
#include <cctype>

namespace veq::desktop_ui {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Position of `needle` (lower case) in `text` from `from` on, ignoring ASCII case.
std::size_t find_ignoring_case(std::string_view text, std::string_view needle, std::size_t from) {
  // Only text characters are folded, so needle must already be lower case.
  const auto it =
      std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(),
                  needle.end(), [](char a, char b) { return lower(a) == b; });
  return it == text.end() ? std::string_view::npos : static_cast<std::size_t>(it - text.begin());
}

bool is_tag_name_end(char c) { return is_space(c) || c == '>' || c == '/'; }

// Whether the attributes of a start tag (the text between the tag name and ">") include src.
bool has_src_attribute(std::string_view attributes) {
  std::size_t i = 0;
  while (i < attributes.size()) {
    while (i < attributes.size() && (is_space(attributes[i]) || attributes[i] == '/')) ++i;
    const std::size_t name_start = i;
    while (i < attributes.size() && !is_space(attributes[i]) && attributes[i] != '=' &&
           attributes[i] != '/')
      ++i;
    std::string name(attributes.substr(name_start, i - name_start));
    // Folded so that SRC or Src also count.
    std::ranges::transform(name, name.begin(), lower);
    if (name == "src") return true;
    while (i < attributes.size() && is_space(attributes[i])) ++i;
    // A name without '=' has no value; scanning moves to the next name.
    if (i >= attributes.size() || attributes[i] != '=') continue;
    ++i;
    while (i < attributes.size() && is_space(attributes[i])) ++i;
    if (i < attributes.size() && (attributes[i] == '"' || attributes[i] == '\'')) {
      const std::size_t close = attributes.find(attributes[i], i + 1);
      // An unclosed quote consumes the rest of the attributes.
      i = close == std::string_view::npos ? attributes.size() : close + 1;
    } else {
      while (i < attributes.size() && !is_space(attributes[i])) ++i;
    }
  }
  return false;
}

// End of a start tag: the ">" that is not inside a quoted attribute value.
std::size_t tag_end(std::string_view html, std::size_t from) {
  char quote = 0;
  for (std::size_t i = from; i < html.size(); ++i) {
    if (quote != 0) {
      // Inside quotes only the same mark closes them, so a '>' in a value is skipped.
      if (html[i] == quote) quote = 0;
    } else if (html[i] == '"' || html[i] == '\'') {
      quote = html[i];
    } else if (html[i] == '>') {
      return i;
    }
  }
  return std::string_view::npos;
}

}  // namespace

std::vector<std::string_view> inline_scripts(std::string_view html) {
  constexpr std::string_view OPEN = "<script";
  constexpr std::string_view CLOSE = "</script";
  std::vector<std::string_view> scripts;
  std::size_t at = find_ignoring_case(html, OPEN, 0);
  while (at != std::string_view::npos) {
    const std::size_t name_end = at + OPEN.size();
    // Example: in "<scripts>" the 's' after the name fails this check; "<script" ending the input
    // passes and then stops at tag_end.
    if (name_end < html.size() && !is_tag_name_end(html[name_end])) {
      at = find_ignoring_case(html, OPEN, name_end);  // another element, such as <scripts>
      continue;
    }
    const std::size_t open_end = tag_end(html, name_end);
    // An unterminated tag or script ends the scan, so an unclosed script is not returned.
    if (open_end == std::string_view::npos) break;
    const std::size_t text_start = open_end + 1;
    const std::size_t text_end = find_ignoring_case(html, CLOSE, text_start);
    if (text_end == std::string_view::npos) break;
    if (!has_src_attribute(html.substr(name_end, open_end - name_end)))
      scripts.push_back(html.substr(text_start, text_end - text_start));
    // Resuming after "</script" means a "<script" string inside a script's text is never taken as
    // an element.
    at = find_ignoring_case(html, OPEN, text_end + CLOSE.size());
  }
  return scripts;
}

}  // namespace veq::desktop_ui
