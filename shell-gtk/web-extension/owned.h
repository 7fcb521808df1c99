#pragma once

#include <glib-object.h>

#include <memory>

namespace veq::web_process {

// Owns one reference to a GObject (a script value, a context) for as long as it lives.
template <class T>
struct Unref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using Ref = std::unique_ptr<T, Unref<T>>;

}  // namespace veq::web_process
