/*
 * Decodes UTF-8 one sequence at a time by the Encoding Standard's rules; a validity check and a
 * copy that turns each ill-formed sequence into U+FFFD build on that step, passing ASCII bytes
 * without decoding them.
 */
#include "url/utf8.h"

namespace veq::url::detail {

// pos must be below bytes.size(), because the lead byte is read unchecked.
Utf8Step decode_utf8_step(std::string_view bytes, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char first = byte(pos);
  if (first < 0x80) return {first, 1};
  std::size_t needed = 0;
  // These bounds apply to the first continuation byte only; the lead bytes E0, ED, F0 and F4
  // narrow them to rule out overlong forms, surrogates and code points above U+10FFFF.
  unsigned char lower = 0x80, upper = 0xBF;
  char32_t cp = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    needed = 1;
    cp = first & 0x1F;
  } else if (first >= 0xE0 && first <= 0xEF) {
    if (first == 0xE0) lower = 0xA0;
    if (first == 0xED) upper = 0x9F;
    needed = 2;
    cp = first & 0x0F;
  } else if (first >= 0xF0 && first <= 0xF4) {
    if (first == 0xF0) lower = 0x90;
    if (first == 0xF4) upper = 0x8F;
    needed = 3;
    cp = first & 0x07;
  } else {
    return {static_cast<char32_t>(-1), 1};
  }
  for (std::size_t k = 1; k <= needed; ++k) {
    if (pos + k >= bytes.size()) return {static_cast<char32_t>(-1), k};
    const unsigned char next = byte(pos + k);
    // A rejected byte is not counted in k, so the caller examines it again as a lead byte.
    if (next < lower || next > upper) return {static_cast<char32_t>(-1), k};
    lower = 0x80;
    upper = 0xBF;
    cp = (cp << 6) | (next & 0x3F);
  }
  return {cp, needed + 1};
}

bool is_ascii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = decode_utf8_step(bytes, i);
    if (!step.valid()) return false;
    i += step.length;
  }
  return true;
}

void append_utf8_with_replacement(std::string& out, std::string_view bytes) {
  std::size_t run = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = decode_utf8_step(bytes, i);
    if (!step.valid()) {
      out.append(bytes.substr(run, i - run));
      out.append(REPLACEMENT_CHARACTER);
      // Well-formed stretches since run are copied in bulk, and the ill-formed subpart is skipped.
      run = i + step.length;
    }
    i += step.length;
  }
  out.append(bytes.substr(run));
}

}  // namespace veq::url::detail
