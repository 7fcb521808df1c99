#pragma once

#include <unicode/uidna.h>

namespace veq::url::detail {

// The ICU functions that domain conversion uses, resolved from the library on first use:
// a program that never meets a non-ASCII host never maps ICU, whose relocations would
// otherwise be most of the dynamic loader's work at every start.
struct IcuIdna {
  decltype(&::uidna_openUTS46) open_uts46 = nullptr;
  decltype(&::uidna_close) close = nullptr;
  decltype(&::uidna_nameToASCII_UTF8) name_to_ascii_utf8 = nullptr;
};

// The functions, or nothing when the library or one of them cannot be found (said once on
// standard error); domains then fail to convert.
const IcuIdna* icu_idna();

}  // namespace veq::url::detail
