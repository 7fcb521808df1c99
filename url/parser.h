#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "url/scheme.h"
#include "url/url.h"

namespace veq::url::detail {

// Removes ASCII tab and newline from `input`, which the parser ignores wherever they stand.
// Returns `input` itself when it has none, otherwise a view of `storage`.
std::string_view remove_tab_and_newline(std::string_view input, std::string& storage);

// Two code points: an ASCII letter, then ":" or "|".
inline bool is_windows_drive_letter(std::string_view text) {
  return text.size() == 2 && (text[0] | 0x20) >= 'a' && (text[0] | 0x20) <= 'z' &&
         (text[1] == ':' || text[1] == '|');
}

// The basic URL parser. It writes the serialisation while it reads the input, so a record costs
// one string; relative references copy the parts they take from the base out of its href.
class Parser {
 public:
  static std::optional<Url> parse(std::string_view input, const Url* base);

 private:
  enum class State {
    scheme_start,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
    done,
    failure,
  };
  struct Step {
    State state;
    std::size_t pos;
  };

  Parser(std::string_view input, const Url* base) : in_(input), base_(base) {}
  bool run();
  Url take();

  int at(std::size_t pos) const {
    return pos < in_.size() ? static_cast<unsigned char>(in_[pos]) : -1;
  }
  bool special() const { return is_special(kind_); }
  bool base_is_file() const;
  bool starts_with_windows_drive_letter(std::size_t pos) const;

  Step scheme_start();
  Step no_scheme();
  Step special_relative_or_authority(std::size_t p);
  Step path_or_authority(std::size_t p);
  Step relative(std::size_t p);
  Step relative_slash(std::size_t p);
  Step special_authority_slashes(std::size_t p);
  Step special_authority_ignore_slashes(std::size_t p);
  Step authority(std::size_t p);
  Step file(std::size_t p);
  Step file_slash(std::size_t p);
  Step file_host(std::size_t p);
  Step path_start(std::size_t p);
  Step path(std::size_t p);
  Step opaque_path(std::size_t p);
  Step query(std::size_t p);
  Step fragment(std::size_t p);

  bool append_port(std::string_view digits);
  void set_scheme(std::string_view lower_case_scheme);
  void mark_no_host();
  void begin_path() { parts_.path_start = static_cast<std::uint32_t>(out_.size()); }
  void copy_base_scheme();
  void copy_base_authority();
  void copy_base_path();
  void copy_base_query();
  void start_query();
  void start_fragment();
  void shorten_path();
  void finish();

  std::string_view in_;
  const Url* base_;
  std::string out_;
  Components parts_;
  SchemeKind kind_ = SchemeKind::not_special;
};

}  // namespace veq::url::detail
