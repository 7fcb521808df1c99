#include "shell-gtk/on-demand/on_demand.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace veq::gtk {

void* on_demand_symbol(const char* soname, const char* name) {
  // Opened for the program's life; a second dlopen of the same library returns the same one.
  void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  void* function = library ? dlsym(library, name) : nullptr;
  if (!function) {
    const char* reason = dlerror();
    std::fprintf(stderr, "%s: %s\n", soname, reason ? reason : name);
    std::abort();
  }
  return function;
}

}  // namespace veq::gtk
