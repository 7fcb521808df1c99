// The basic URL parser's driver and the states that decide what kind of reference the input
// is: scheme, no scheme, relative to a base, file.
#include "url/parser.h"

#include <climits>

namespace veq::url::detail {
namespace {

// Folding with 0x20 maps upper-case to lower-case letters; the -1 that at() returns past the end
// stays -1 under the OR, so the end of input is never a letter.
bool is_ascii_alpha(int c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || (c >= '0' && c <= '9'); }
// The cast makes this cover 0x00 to 0x20 only, so non-ASCII bytes are never trimmed as white
// space.
bool is_c0_control_or_space(char c) { return static_cast<unsigned char>(c) <= 0x20; }
bool is_tab_or_newline(char c) { return c == '\t' || c == '\n' || c == '\r'; }

// Input at most this long, and a base at most half the 32-bit range, so that every offset of
// the serialisation fits 32 bits even when each input byte becomes a nine-byte escaped U+FFFD
// or IDNA mapping spreads a host out more than tenfold.
constexpr std::size_t LONGEST_INPUT = std::size_t{1} << 27;

}  // namespace

// When there is nothing to remove, the input comes back without a copy; otherwise the clean prefix
// is copied once and the rest is filtered byte by byte, so the result may point into storage,
// which must outlive it.
std::string_view remove_tab_and_newline(std::string_view input, std::string& storage) {
  std::size_t i = 0;
  while (i < input.size() && !is_tab_or_newline(input[i])) ++i;
  if (i == input.size()) return input;
  storage.assign(input.substr(0, i));
  for (; i < input.size(); ++i) {
    if (!is_tab_or_newline(input[i])) storage.push_back(input[i]);
  }
  return storage;
}

// Trimming, the size limits and tab removal all happen before any state runs, so every state sees
// input with no tab or newline and no C0 or space at either end.
std::optional<Url> Parser::parse(std::string_view input, const Url* base) {
  while (!input.empty() && is_c0_control_or_space(input.front())) input.remove_prefix(1);
  while (!input.empty() && is_c0_control_or_space(input.back())) input.remove_suffix(1);
  const std::size_t base_size = base != nullptr ? base->href_.size() : 0;
  // Too long an input or base fails outright rather than risk an offset that no longer fits the
  // 32-bit fields of the components.
  if (input.size() > LONGEST_INPUT || base_size > UINT32_MAX / 2) return std::nullopt;
  std::string storage;
  // The parser's input may view storage, which lives in this frame, so the parser must not outlive
  // this call; take() moves the output out before it returns.
  Parser parser(remove_tab_and_newline(input, storage), base);
  parser.out_.reserve(parser.in_.size() + base_size + 8);
  if (!parser.run()) return std::nullopt;
  return parser.take();
}

// Each handler returns the next state and input position, and the loop runs until one of them
// reaches done or failure, so a handler that forgets to move on loops forever.
bool Parser::run() {
  Step step{State::scheme_start, 0};
  while (true) {
    // The position is read before step is overwritten; scheme_start and no_scheme ignore it
    // because they always start at the first input byte.
    const std::size_t p = step.pos;
    switch (step.state) {
      case State::scheme_start:
        step = scheme_start();
        break;
      case State::no_scheme:
        step = no_scheme();
        break;
      case State::special_relative_or_authority:
        step = special_relative_or_authority(p);
        break;
      case State::path_or_authority:
        step = path_or_authority(p);
        break;
      case State::relative:
        step = relative(p);
        break;
      case State::relative_slash:
        step = relative_slash(p);
        break;
      case State::special_authority_slashes:
        step = special_authority_slashes(p);
        break;
      case State::special_authority_ignore_slashes:
        step = special_authority_ignore_slashes(p);
        break;
      case State::authority:
        step = authority(p);
        break;
      case State::file:
        step = file(p);
        break;
      case State::file_slash:
        step = file_slash(p);
        break;
      case State::file_host:
        step = file_host(p);
        break;
      case State::path_start:
        step = path_start(p);
        break;
      case State::path:
        step = path(p);
        break;
      case State::opaque_path:
        step = opaque_path(p);
        break;
      case State::query:
        step = query(p);
        break;
      case State::fragment:
        step = fragment(p);
        break;
      case State::done:
        finish();
        // finish() can still insert two bytes, so the 32-bit bound on the output is checked only
        // after it.
        return out_.size() <= UINT32_MAX;
      case State::failure:
        return false;
    }
  }
}

// The output string is moved out, so the parser holds nothing usable afterwards and take() runs
// once.
Url Parser::take() { return Url(std::move(out_), parts_); }

bool Parser::base_is_file() const { return base_ != nullptr && base_->scheme() == "file"; }

// A letter and ":" or "|", followed by the end of input or by "/", "\", "?" or "#": "C:/x" and a
// lone "C|" qualify, but "C:x" does not.
bool Parser::starts_with_windows_drive_letter(std::size_t pos) const {
  if (pos + 2 > in_.size()) return false;
  if (!is_ascii_alpha(at(pos)) || (at(pos + 1) != ':' && at(pos + 1) != '|')) return false;
  const int third = at(pos + 2);
  return third == -1 || third == '/' || third == '\\' || third == '?' || third == '#';
}

Parser::Step Parser::scheme_start() {
  if (!is_ascii_alpha(at(0))) return {State::no_scheme, 0};
  std::size_t end = 1;
  while (is_ascii_alphanumeric(at(end)) || at(end) == '+' || at(end) == '-' || at(end) == '.') {
    ++end;
  }
  if (at(end) != ':') return {State::no_scheme, 0};
  for (std::size_t i = 0; i < end; ++i) {
    const char c = in_[i];
    out_.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c);
  }
  // The view of the output is read before set_scheme appends the ":", and it is not used after
  // that.
  set_scheme(std::string_view(out_));
  const std::size_t p = end + 1;
  if (kind_ == SchemeKind::file) return {State::file, p};
  // A special scheme that equals the base's scheme may be a relative reference such as "http:foo",
  // so the base is still consulted.
  if (special() && base_ != nullptr && base_->scheme() == std::string_view(out_).substr(0, end)) {
    return {State::special_relative_or_authority, p};
  }
  if (special()) return {State::special_authority_slashes, p};
  // A non-special scheme without "/" after it, such as "mailto:x", gets an opaque path.
  if (at(p) == '/') return {State::path_or_authority, p + 1};
  parts_.opaque_path = true;
  begin_path();
  return {State::opaque_path, p};
}

Parser::Step Parser::no_scheme() {
  const int c = at(0);
  // Without a base there is nothing to resolve against, and an opaque base can only have its
  // fragment replaced.
  if (base_ == nullptr || (base_->has_opaque_path() && c != '#')) return {State::failure, 0};
  if (base_->has_opaque_path()) {
    // The base href up to its fragment start is all of it except the fragment, because finish()
    // sets fragment_start to the end when there is none; position 1 skips the "#".
    out_.assign(base_->href_, 0, base_->parts_.fragment_start);
    parts_ = base_->parts_;
    parts_.has_fragment = false;
    kind_ = scheme_kind(base_->scheme());
    start_fragment();
    return {State::fragment, 1};
  }
  if (!base_is_file()) return {State::relative, 0};
  return {State::file, 0};
}

Parser::Step Parser::special_relative_or_authority(std::size_t p) {
  if (at(p) == '/' && at(p + 1) == '/') return {State::special_authority_ignore_slashes, p + 2};
  return {State::relative, p};
}

Parser::Step Parser::path_or_authority(std::size_t p) {
  if (at(p) == '/') return {State::authority, p + 1};
  begin_path();
  return {State::path, p};
}

Parser::Step Parser::relative(std::size_t p) {
  copy_base_scheme();
  const int c = at(p);
  if (c == '/' || (special() && c == '\\')) return {State::relative_slash, p + 1};
  copy_base_authority();
  copy_base_path();
  if (c == '?') {
    start_query();
    return {State::query, p + 1};
  }
  if (c == '#') {
    copy_base_query();
    start_fragment();
    return {State::fragment, p + 1};
  }
  if (c != -1) {
    shorten_path();
    return {State::path, p};
  }
  // An empty reference resolves to the whole base except its fragment.
  copy_base_query();
  return {State::done, p};
}

Parser::Step Parser::relative_slash(std::size_t p) {
  const int c = at(p);
  if (special() && (c == '/' || c == '\\')) return {State::special_authority_ignore_slashes, p + 1};
  if (c == '/') return {State::authority, p + 1};
  copy_base_authority();
  begin_path();
  return {State::path, p};
}

Parser::Step Parser::special_authority_slashes(std::size_t p) {
  if (at(p) == '/' && at(p + 1) == '/') return {State::special_authority_ignore_slashes, p + 2};
  // A missing "//" is tolerated: the authority is read from the same position either way.
  return {State::special_authority_ignore_slashes, p};
}

Parser::Step Parser::special_authority_ignore_slashes(std::size_t p) {
  while (at(p) == '/' || at(p) == '\\') ++p;
  return {State::authority, p};
}

Parser::Step Parser::file(std::size_t p) {
  out_.assign("file:");
  set_scheme("file");
  // A file URL always has a host, the empty one unless something else is found.
  out_.append("//");
  parts_.has_host = true;
  // The second mark_no_host moves every authority offset past "//", so the host starts out empty
  // at that point.
  mark_no_host();
  const int c = at(p);
  if (c == '/' || c == '\\') return {State::file_slash, p + 1};
  if (!base_is_file()) {
    begin_path();
    return {State::path, p};
  }
  copy_base_authority();
  copy_base_path();
  if (c == '?') {
    start_query();
    return {State::query, p + 1};
  }
  if (c == '#') {
    copy_base_query();
    start_fragment();
    return {State::fragment, p + 1};
  }
  if (c == -1) {
    copy_base_query();
    return {State::done, p};
  }
  // A drive letter starts a fresh path in place of the base path; any other segment replaces the
  // base's last segment.
  if (!starts_with_windows_drive_letter(p)) {
    shorten_path();
  } else {
    out_.resize(parts_.path_start);
  }
  return {State::path, p};
}

Parser::Step Parser::file_slash(std::size_t p) {
  const int c = at(p);
  if (c == '/' || c == '\\') return {State::file_host, p + 1};
  if (base_is_file()) {
    const Components& base = base_->parts_;
    const auto host_start = static_cast<std::uint32_t>(out_.size());
    out_.append(base_->href_, base.host_start, base.host_end - base.host_start);
    // mark_no_host puts every offset after the copied host; the next line moves the start back so
    // that the host spans the copied text while the path begins after it.
    mark_no_host();
    parts_.username_end = parts_.password_end = parts_.host_start = host_start;
    const std::string_view base_path = base_->path();
    // Index 0 of the base path is its "/", so the letter sits at 1 and ":" at 2, and a fourth
    // character must be "/".
    const bool base_starts_with_drive = base_path.size() >= 3 && is_ascii_alpha(base_path[1]) &&
                                        base_path[2] == ':' &&
                                        (base_path.size() == 3 || base_path[3] == '/');
    if (!starts_with_windows_drive_letter(p) && base_starts_with_drive) {
      out_.append(base_path.substr(0, 3));
    }
  } else {
    begin_path();
  }
  return {State::path, p};
}

// The output is cut to the scheme's length before ":" is added, so the call works whether or not
// the scheme text is already there, as in file().
void Parser::set_scheme(std::string_view lower_case_scheme) {
  kind_ = scheme_kind(lower_case_scheme);
  parts_.scheme_end = static_cast<std::uint32_t>(lower_case_scheme.size());
  out_.resize(lower_case_scheme.size());
  out_.push_back(':');
  mark_no_host();
}

// All credential, host and authority offsets collapse to the current end, so each of those
// components is empty and the path starts here.
void Parser::mark_no_host() {
  const auto end = static_cast<std::uint32_t>(out_.size());
  parts_.username_end = parts_.password_end = parts_.host_start = parts_.host_end = end;
  parts_.authority_end = parts_.path_start = end;
}

void Parser::copy_base_scheme() {
  out_.assign(base_->href_, 0, base_->parts_.scheme_end + 1);
  kind_ = scheme_kind(base_->scheme());
  parts_.scheme_end = base_->parts_.scheme_end;
  mark_no_host();
}

// This assigns rather than appends, replacing the output with the base's text up to the end of its
// authority, scheme included.
void Parser::copy_base_authority() {
  const Components& base = base_->parts_;
  out_.assign(base_->href_, 0, base.authority_end);
  parts_.username_end = base.username_end;
  parts_.password_end = base.password_end;
  parts_.host_start = base.host_start;
  parts_.host_end = base.host_end;
  parts_.authority_end = base.authority_end;
  parts_.port = base.port;
  parts_.has_host = base.has_host;
  parts_.has_password = base.has_password;
}

void Parser::copy_base_path() {
  begin_path();
  out_.append(base_->path());
}

void Parser::copy_base_query() {
  if (const auto base_query = base_->query()) {
    start_query();
    out_.append(*base_query);
  }
}

void Parser::start_query() {
  parts_.query_start = static_cast<std::uint32_t>(out_.size());
  parts_.has_query = true;
  out_.push_back('?');
}

void Parser::start_fragment() {
  parts_.fragment_start = static_cast<std::uint32_t>(out_.size());
  parts_.has_fragment = true;
  out_.push_back('#');
}

// Offsets of absent components are set so that each ends where the next starts: with no query,
// query_start equals fragment_start, and the query's slice is empty.
void Parser::finish() {
  const auto end = static_cast<std::uint32_t>(out_.size());
  if (!parts_.has_fragment) parts_.fragment_start = end;
  if (!parts_.has_query) parts_.query_start = parts_.fragment_start;
  // A hostless path whose first segment is empty would read back as a host: "/." keeps it a
  // path.
  const std::string_view path =
      std::string_view(out_).substr(parts_.path_start, parts_.query_start - parts_.path_start);
  // For example, a non-special URL with no host whose path is "//b" becomes "a:/.//b"; the
  // inserted two bytes shift every later offset.
  if (!parts_.has_host && !parts_.opaque_path && path.starts_with("//")) {
    out_.insert(parts_.path_start, "/.");
    parts_.path_start += 2;
    parts_.query_start += 2;
    parts_.fragment_start += 2;
  }
}

}  // namespace veq::url::detail
