#include "url/idna.h"

#include <unicode/uidna.h>

#include <climits>
#include <cstdint>
#include <memory>

#include "url/uts46_updates.h"

namespace veq::url::detail {
namespace {

struct UidnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};
using UidnaPtr = std::unique_ptr<UIDNA, UidnaCloser>;

// The UTS #46 object is immutable once opened, so one instance serves every thread.
const UIDNA* uts46() {
  static const UidnaPtr instance = []() -> UidnaPtr {
    UErrorCode status = U_ZERO_ERROR;
    UidnaPtr idna(uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ |
                                      UIDNA_NONTRANSITIONAL_TO_ASCII |
                                      UIDNA_NONTRANSITIONAL_TO_UNICODE,
                                  &status));
    if (U_FAILURE(status)) idna.reset();
    return idna;
  }();
  return instance.get();
}

// ICU always checks hyphens and DNS lengths; with CheckHyphens and VerifyDnsLength off those
// findings are not errors.
constexpr std::uint32_t IGNORED_ERRORS =
    UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
    UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;

bool to_ascii(std::string& out, std::string_view domain) {
  const UIDNA* idna = uts46();
  if (idna == nullptr || domain.size() > INT32_MAX / 4) return false;
  const auto length = static_cast<int32_t>(domain.size());
  std::size_t start = out.size();
  // Punycode never takes more than a few bytes per input byte; one retry covers the rest.
  std::size_t capacity = domain.size() * 2 + 64;
  for (int attempt = 0; attempt < 2; ++attempt) {
    out.resize(start + capacity);
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t written = uidna_nameToASCII_UTF8(idna, domain.data(), length, out.data() + start,
                                                   static_cast<int32_t>(capacity), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      capacity = static_cast<std::size_t>(written);
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~IGNORED_ERRORS) != 0) break;
    out.resize(start + static_cast<std::size_t>(written));
    return true;
  }
  out.resize(start);
  return false;
}

}  // namespace

bool append_domain_to_ascii(std::string& out, std::string_view utf8_domain) {
  if (const auto updated = apply_uts46_updates(utf8_domain)) return to_ascii(out, *updated);
  return to_ascii(out, utf8_domain);
}

}  // namespace veq::url::detail
