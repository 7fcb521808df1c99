// The parser's authority states: credentials, host and port of URLs with "//", and the host of
// file URLs.
#include "url/host.h"
#include "url/parser.h"
#include "url/percent_encoding.h"

namespace veq::url::detail {
// The authority ends at "/", "?", "#" or, in special URLs, "\". Only the last "@" separates
// credentials from the host, so "u@v@h" has the username "u@v" (escaped) and the host "h".
Parser::Step Parser::authority(std::size_t p) {
  std::size_t end = p;
  while (end < in_.size()) {
    const char c = in_[end];
    if (c == '/' || c == '?' || c == '#' || (c == '\\' && special())) break;
    ++end;
  }
  out_.append("//");
  parts_.has_host = true;
  std::size_t host_begin = p;
  const std::size_t at_sign = in_.substr(p, end - p).rfind('@');
  if (at_sign != std::string_view::npos) {
    host_begin = p + at_sign + 1;
    if (host_begin == end) return {State::failure, p};
    // Every "@" but the last belongs to the credentials; the first ":" starts the password.
    const std::string_view userinfo = in_.substr(p, at_sign);
    const std::size_t colon = userinfo.find(':');
    const std::size_t user_start = out_.size();
    append_percent_encoded(out_, userinfo.substr(0, colon), USERINFO_SET);
    parts_.username_end = parts_.password_end = static_cast<std::uint32_t>(out_.size());
    if (colon != std::string_view::npos && colon + 1 < userinfo.size()) {
      out_.push_back(':');
      append_percent_encoded(out_, userinfo.substr(colon + 1), USERINFO_SET);
      parts_.has_password = true;
      parts_.password_end = static_cast<std::uint32_t>(out_.size());
    }
    if (out_.size() > user_start) out_.push_back('@');
  } else {
    parts_.username_end = parts_.password_end = static_cast<std::uint32_t>(out_.size());
  }

  std::size_t host_end = end;
  bool inside_brackets = false;
  // A ":" between brackets belongs to an IPv6 literal, so the port starts at the first ":" outside
  // them.
  for (std::size_t i = host_begin; i < end; ++i) {
    if (in_[i] == '[') inside_brackets = true;
    if (in_[i] == ']') inside_brackets = false;
    if (in_[i] == ':' && !inside_brackets) {
      host_end = i;
      break;
    }
  }
  const std::string_view host_text = in_.substr(host_begin, host_end - host_begin);
  // An empty host fails when a port follows it or when the scheme is special; only a non-special
  // URL may have an empty authority.
  if (host_text.empty() && (host_end != end || special())) return {State::failure, p};
  parts_.host_start = static_cast<std::uint32_t>(out_.size());
  if (!append_parsed_host(out_, host_text, !special())) return {State::failure, p};
  parts_.host_end = static_cast<std::uint32_t>(out_.size());
  if (host_end != end && !append_port(in_.substr(host_end + 1, end - host_end - 1))) {
    return {State::failure, p};
  }
  parts_.authority_end = static_cast<std::uint32_t>(out_.size());
  return {State::path_start, end};
}

bool Parser::append_port(std::string_view digits) {
  std::uint32_t port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    port = port * 10 + static_cast<std::uint32_t>(c - '0');
    if (port > 0xFFFF) return false;
  }
  if (digits.empty() || static_cast<int>(port) == default_port(kind_)) return true;
  parts_.port = static_cast<std::int32_t>(port);
  out_.push_back(':');
  out_.append(std::to_string(port));
  return true;
}

Parser::Step Parser::file_host(std::size_t p) {
  std::size_t end = p;
  while (end < in_.size()) {
    const char c = in_[end];
    if (c == '/' || c == '\\' || c == '?' || c == '#') break;
    ++end;
  }
  const std::string_view buffer = in_.substr(p, end - p);
  if (is_windows_drive_letter(buffer)) {
    // "file://C:/" names a drive, not a host: the letter starts the path.
    begin_path();
    return {State::path, p};
  }
  if (!buffer.empty()) {
    const std::size_t host_start = out_.size();
    if (!append_parsed_host(out_, buffer, false)) return {State::failure, p};
    // A "localhost" host becomes the empty host.
    if (std::string_view(out_).substr(host_start) == "localhost") out_.resize(host_start);
    // With an empty buffer these offsets keep the values that file() gave them, so the host stays
    // empty.
    parts_.host_end = parts_.authority_end = static_cast<std::uint32_t>(out_.size());
  }
  return {State::path_start, end};
}

}  // namespace veq::url::detail
