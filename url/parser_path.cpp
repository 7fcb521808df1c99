// The parser's path, query and fragment states. Path segments are written to the serialisation
// as they end, each with its leading "/", so that ".." only has to cut the output back.
#include "url/parser.h"
#include "url/percent_encoding.h"

namespace veq::url::detail {
namespace {

// Only the text is folded, so the second argument must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c) != lower[i]) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view segment) {
  return segment == "." || equals_ignoring_case(segment, "%2e");
}

// The escaped forms count because escaping does not touch "." or "%", so "%2E." reaches the path
// state as written.
bool is_double_dot_segment(std::string_view segment) {
  return segment == ".." || equals_ignoring_case(segment, ".%2e") ||
         equals_ignoring_case(segment, "%2e.") || equals_ignoring_case(segment, "%2e%2e");
}

}  // namespace

// Special URLs always go on to the path, and one leading slash or backslash is consumed because
// path() writes its own "/"; a non-special URL that ends here has an empty path.
Parser::Step Parser::path_start(std::size_t p) {
  begin_path();
  const int c = at(p);
  if (special()) return {State::path, (c == '/' || c == '\\') ? p + 1 : p};
  if (c == '?') {
    start_query();
    return {State::query, p + 1};
  }
  if (c == '#') {
    start_fragment();
    return {State::fragment, p + 1};
  }
  if (c != -1) return {State::path, c == '/' ? p + 1 : p};
  return {State::done, p};
}

// Each round writes "/" and the escaped segment, then tests for dot segments on the escaped text.
// The size limits of 6 and 3 are the longest dot forms, so longer segments skip the comparisons.
Parser::Step Parser::path(std::size_t p) {
  const bool is_special_url = special();
  while (true) {
    const std::size_t segment_start = out_.size();
    out_.push_back('/');
    std::size_t end = p;
    while (end < in_.size()) {
      const char c = in_[end];
      if (c == '/' || c == '?' || c == '#' || (c == '\\' && is_special_url)) break;
      ++end;
    }
    append_percent_encoded(out_, in_.substr(p, end - p), PATH_SET);
    const int c = at(end);
    const bool slash = c == '/' || (c == '\\' && is_special_url);
    const std::string_view segment = std::string_view(out_).substr(segment_start + 1);
    if (segment.size() <= 6 && is_double_dot_segment(segment)) {
      out_.resize(segment_start);
      shorten_path();
      // A dot segment at the end keeps the trailing slash: "/a/b/.." becomes "/a/" and "/a/."
      // becomes "/a/".
      if (!slash) out_.push_back('/');
    } else if (segment.size() <= 3 && is_single_dot_segment(segment)) {
      out_.resize(segment_start);
      if (!slash) out_.push_back('/');
    } else if (kind_ == SchemeKind::file && segment_start == parts_.path_start &&
               is_windows_drive_letter(segment)) {
      // Offset 0 is the segment's "/", 1 its letter and 2 its separator, so a first segment "C|"
      // in a file URL becomes "C:".
      out_[segment_start + 2] = ':';
    }
    if (c == '?') {
      start_query();
      return {State::query, end + 1};
    }
    if (c == '#') {
      start_fragment();
      return {State::fragment, end + 1};
    }
    if (c == -1) return {State::done, end};
    p = end + 1;
  }
}

// A path that is only a drive such as "/C:" in a file URL is kept whole; otherwise the output is
// cut back at the last "/", dropping the last segment, and an empty path stays empty.
void Parser::shorten_path() {
  const std::string_view path = std::string_view(out_).substr(parts_.path_start);
  if (kind_ == SchemeKind::file && path.size() == 3 && path[2] == ':' &&
      is_windows_drive_letter(path.substr(1))) {
    return;
  }
  const std::size_t last_slash = path.rfind('/');
  if (last_slash != std::string_view::npos) out_.resize(parts_.path_start + last_slash);
}

Parser::Step Parser::opaque_path(std::size_t p) {
  while (true) {
    std::size_t end = p;
    while (end < in_.size() && in_[end] != '?' && in_[end] != '#' && in_[end] != ' ') ++end;
    append_percent_encoded(out_, in_.substr(p, end - p), C0_CONTROL_SET);
    const int c = at(end);
    if (c == '?') {
      start_query();
      return {State::query, end + 1};
    }
    if (c == '#') {
      start_fragment();
      return {State::fragment, end + 1};
    }
    if (c == -1) return {State::done, end};
    // A space right before the query or fragment is escaped, so that it is not lost as
    // trailing white space when those go.
    const int next = at(end + 1);
    out_.append(next == '?' || next == '#' ? "%20" : " ");
    p = end + 1;
  }
}

Parser::Step Parser::query(std::size_t p) {
  // The query runs to the first "#" after it; special schemes also escape "'".
  std::size_t end = in_.find('#', p);
  if (end == std::string_view::npos) end = in_.size();
  append_percent_encoded(out_, in_.substr(p, end - p), special() ? SPECIAL_QUERY_SET : QUERY_SET);
  if (end == in_.size()) return {State::done, end};
  start_fragment();
  return {State::fragment, end + 1};
}

Parser::Step Parser::fragment(std::size_t p) {
  // The fragment takes everything that is left, "#" included, so no later state reads the input.
  append_percent_encoded(out_, in_.substr(p), FRAGMENT_SET);
  return {State::done, in_.size()};
}

}  // namespace veq::url::detail
