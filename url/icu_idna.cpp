#include "url/icu_idna.h"

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include <cstdio>

// ICU's entry points carry its major version (uidna_close is uidna_close_72); the macros in its
// headers name them so, and these spell the names the macros expand to.
#define VEQ_ICU_SYMBOL_TEXT(name) #name
#define VEQ_ICU_SYMBOL(name) VEQ_ICU_SYMBOL_TEXT(name)

namespace veq::url::detail {

namespace {

constexpr const char* kLibrary = "libicuuc.so." U_ICU_VERSION_SHORT;

template <class F>
bool resolve(void* library, const char* name, F& out) {
  out = reinterpret_cast<F>(dlsym(library, name));
  return out != nullptr;
}

IcuIdna load() {
  IcuIdna functions;
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);  // kept for the program's life
  if (!library || !resolve(library, VEQ_ICU_SYMBOL(uidna_openUTS46), functions.open_uts46) ||
      !resolve(library, VEQ_ICU_SYMBOL(uidna_close), functions.close) ||
      !resolve(library, VEQ_ICU_SYMBOL(uidna_nameToASCII_UTF8), functions.name_to_ascii_utf8)) {
    const char* reason = dlerror();
    std::fprintf(stderr, "%s: %s; non-ASCII host names are refused\n", kLibrary,
                 reason ? reason : "incomplete");
    return {};
  }
  return functions;
}

}  // namespace

const IcuIdna* icu_idna() {
  static const IcuIdna functions = load();
  return functions.open_uts46 ? &functions : nullptr;
}

}  // namespace veq::url::detail
