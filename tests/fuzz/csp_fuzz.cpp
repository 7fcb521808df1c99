// libFuzzer target for the policy header builder. The input is a policy text, a newline, and
// hash sources one a line (a leading "s" marks a style hash). The result must keep every
// non-empty directive in order, put every hash into the first script-src or style-src after
// 'self', contain no empty directive, and not change when built again from itself.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "shell/asset_protocol.h"

namespace {

using veq::shell::HashSource;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::string_view trim(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::vector<std::string_view> split_directives(std::string_view policy) {
  std::vector<std::string_view> out;
  while (true) {
    const auto end = policy.find(';');
    if (const auto directive = trim(policy.substr(0, end)); !directive.empty())
      out.push_back(directive);
    if (end == std::string_view::npos) return out;
    policy.remove_prefix(end + 1);
  }
}

std::vector<std::string> tokens(std::string_view directive) {
  std::vector<std::string> out;
  std::string current;
  for (const char c : directive) {
    if (is_space(c)) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

[[noreturn]] void fail(const char* what, std::string_view input, std::string_view result) {
  std::fprintf(stderr, "%s\n  input:  \"%.*s\"\n  result: \"%.*s\"\n", what,
               static_cast<int>(input.size()), input.data(), static_cast<int>(result.size()),
               result.data());
  std::abort();
}

// Hash sources as the build writes them: quoted, of base64 characters only.
std::string as_source(std::string_view line) {
  std::string body;
  for (const char c : line) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
        c == '/' || c == '=')
      body += c;
  }
  return "'sha256-" + body + "'";
}

void check_directive(std::string_view input, const std::string& result,
                     const std::vector<std::string_view>& directives, std::string_view name,
                     const std::vector<std::string>& sources) {
  if (sources.empty()) return;
  for (const auto directive : directives) {
    const auto words = tokens(directive);
    if (words.empty() || lower(words.front()) != name) continue;
    bool self = false;
    std::size_t next = 0;  // the hashes come in order, after 'self'
    for (std::size_t i = 1; i < words.size(); ++i) {
      if (lower(words[i]) == "'self'") self = true;
      if (next < sources.size() && words[i] == sources[next] && self) ++next;
    }
    if (!self) fail("directive with hashes but without 'self'", input, result);
    if (next != sources.size()) fail("hash missing from its directive", input, result);
    return;
  }
  fail("directive for the hashes missing", input, result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto newline = input.find('\n');
  const std::string_view policy = input.substr(0, newline);
  std::vector<HashSource> hashes;
  std::vector<std::string> scripts, styles;
  if (newline != std::string_view::npos) {
    std::string_view rest = input.substr(newline + 1);
    while (!rest.empty()) {
      const auto end = rest.find('\n');
      const std::string_view line = rest.substr(0, end);
      const bool style = line.starts_with('s');
      auto source = as_source(line);
      (style ? styles : scripts).push_back(source);
      hashes.push_back({style ? HashSource::Kind::style : HashSource::Kind::script, source});
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
  }

  const std::string result = veq::shell::content_security_policy(policy, hashes);
  if (result.find('\0') != std::string::npos && policy.find('\0') == std::string_view::npos) {
    fail("NUL that was not in the policy", input, result);
  }
  const auto in = split_directives(policy);
  const auto out = split_directives(result);
  if (out.size() < in.size()) fail("directive lost", input, result);
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Hashes are appended, so every directive given must still begin the same way.
    if (!out[i].starts_with(in[i])) fail("directive changed or moved", input, result);
  }
  for (const auto directive : out) {
    if (trim(directive).empty()) fail("empty directive", input, result);
  }
  check_directive(input, result, out, "script-src", scripts);
  check_directive(input, result, out, "style-src", styles);
  if (veq::shell::content_security_policy(result, {}) != result) {
    fail("policy changes when built again", input, result);
  }
  return 0;
}
