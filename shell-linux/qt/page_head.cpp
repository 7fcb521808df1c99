#include "shell-linux/qt/page_head.h"

#include <algorithm>
#include <cctype>

namespace veq::qt {
namespace {

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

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

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// "<target>; rel=name" (the name may be quoted): the element for it, or nothing.
std::optional<std::string> link_element(std::string_view value) {
  value = trim(value);
  const auto close = value.find('>');
  if (!value.starts_with('<') || close == std::string_view::npos) return std::nullopt;
  const std::string_view target = value.substr(1, close - 1);
  std::string_view rest = value.substr(close + 1);
  while (!rest.empty()) {
    const auto end = std::min(rest.find(';'), rest.size());
    const std::string_view parameter = trim(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const auto equals = parameter.find('=');
    if (equals == std::string_view::npos ||
        !equals_ignoring_case(trim(parameter.substr(0, equals)), "rel")) {
      continue;
    }
    std::string_view rel = trim(parameter.substr(equals + 1));
    if (rel.size() >= 2 && rel.front() == '"' && rel.back() == '"')
      rel = rel.substr(1, rel.size() - 2);
    if (rel.empty()) return std::nullopt;
    return "<link rel=\"" + attribute(rel) + "\" href=\"" + attribute(target) + "\">";
  }
  return std::nullopt;
}

// Where the elements go: after a doctype that opens the document, else at its start (an
// element before the doctype would put the page into quirks mode).
std::size_t insertion_point(std::string_view html) {
  std::size_t start = 0;
  if (html.starts_with("\xEF\xBB\xBF")) start = 3;
  while (start < html.size() && std::isspace(static_cast<unsigned char>(html[start]))) ++start;
  constexpr std::string_view DOCTYPE = "<!doctype";
  if (html.size() - start >= DOCTYPE.size() &&
      equals_ignoring_case(html.substr(start, DOCTYPE.size()), DOCTYPE)) {
    const auto close = html.find('>', start);
    if (close != std::string_view::npos) return close + 1;
  }
  return start;
}

}  // namespace

std::string with_head_elements(std::string_view html, const std::optional<std::string>& policy,
                               const std::vector<std::pair<std::string, std::string>>& headers) {
  std::string elements;
  if (policy) {
    elements +=
        "<meta http-equiv=\"Content-Security-Policy\" content=\"" + attribute(*policy) + "\">";
  }
  for (const auto& [name, value] : headers) {
    if (!equals_ignoring_case(name, "Link")) continue;
    if (auto element = link_element(value)) elements += *element;
  }
  const std::size_t at = insertion_point(html);
  std::string out;
  out.reserve(html.size() + elements.size());
  out.append(html.substr(0, at)).append(elements).append(html.substr(at));
  return out;
}

}  // namespace veq::qt
