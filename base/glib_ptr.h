#pragma once

#include <gio/gio.h>
#include <glib-object.h>
#include <glib.h>

#include <memory>
#include <string>

namespace veq::glib {

// Gives what it owns back with the library's own function for it.
template <auto free_function>
struct FreeWith {
  template <class T>
  void operator()(T* owned) const {
    free_function(owned);
  }
};

// Owns one T that GLib, or a library built on it, handed over, and gives it back with
// free_function: the one way the program holds such things.
template <class T, auto free_function>
using Owned = std::unique_ptr<T, FreeWith<free_function>>;

// Owns one reference of a GObject.
template <class T>
using GObjectPtr = Owned<T, g_object_unref>;
using GCharPtr = Owned<gchar, g_free>;
using GErrorPtr = Owned<GError, g_error_free>;
using GVariantPtr = Owned<GVariant, g_variant_unref>;
using GVariantIterPtr = Owned<GVariantIter, g_variant_iter_free>;
using GBytesPtr = Owned<GBytes, g_bytes_unref>;
using GStrvPtr = Owned<gchar*, g_strfreev>;
using GUriPtr = Owned<GUri, g_uri_unref>;
using GDirPtr = Owned<GDir, g_dir_close>;
using GChecksumPtr = Owned<GChecksum, g_checksum_free>;
// The list's cells, not what they point to.
using GListPtr = Owned<GList, g_list_free>;
using GDBusNodeInfoPtr = Owned<GDBusNodeInfo, g_dbus_node_info_unref>;

// Takes an extra reference, for objects that GLib hands out without one.
template <class T>
GObjectPtr<T> add_ref(T* object) {
  return GObjectPtr<T>(static_cast<T*>(g_object_ref(object)));
}

// Collects a GError out-parameter and frees it on every path.
class ErrorSlot {
 public:
  ErrorSlot() = default;
  ErrorSlot(const ErrorSlot&) = delete;
  ErrorSlot& operator=(const ErrorSlot&) = delete;
  ~ErrorSlot() {
    if (error_) g_error_free(error_);
  }

  GError** out() { return &error_; }
  explicit operator bool() const { return error_ != nullptr; }
  std::string message() const { return error_ ? error_->message : "unknown error"; }

 private:
  GError* error_ = nullptr;
};

}  // namespace veq::glib
