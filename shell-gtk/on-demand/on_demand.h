#pragma once

// Functions of a shared library bound on their first call instead of at start. The libraries
// that only the first copy uses (JSON for the bridge, dbusmenu for the status-bar menu) are then
// never mapped by a copy that only hands its command line over: most of what such a copy costs
// is the dynamic loader's work.
//
// A file of definitions under the library's own names forwards each call (see
// json_glib_on_demand.cpp), so callers and the library's headers stay as they are.

namespace veq::gtk {

// The function `name` of the library `soname`, opening it on first use. A library the program
// was built against that cannot be opened ends the program with a message, as the dynamic
// loader would have refused to start it.
void* on_demand_symbol(const char* soname, const char* name);

template <class Function>
Function on_demand(const char* soname, const char* name) {
  return reinterpret_cast<Function>(on_demand_symbol(soname, name));
}

}  // namespace veq::gtk

// The library's own function `name`, resolved once per call site.
#define VEQ_ON_DEMAND(soname, name)                                                       \
  ([] {                                                                                   \
    static const auto function = ::veq::gtk::on_demand<decltype(&::name)>(soname, #name); \
    return function;                                                                      \
  }())
