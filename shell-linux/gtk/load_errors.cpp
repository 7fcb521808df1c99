#include "shell-linux/gtk/load_errors.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

namespace veq::gtk {
namespace {

shell::LoadError io_error(int code) {
  switch (code) {
    // The network process gives up on a connection or a handshake that takes too long by
    // cancelling it; stops by the program, a page or a newer navigation come as the engine's
    // own cancellation instead.
    case G_IO_ERROR_TIMED_OUT:
    case G_IO_ERROR_CANCELLED:
      return shell::LoadError::timed_out;
    case G_IO_ERROR_HOST_NOT_FOUND:
      return shell::LoadError::name_not_resolved;
    case G_IO_ERROR_CONNECTION_REFUSED:
    case G_IO_ERROR_CONNECTION_CLOSED:  // also a broken pipe
    case G_IO_ERROR_NOT_CONNECTED:
    case G_IO_ERROR_NETWORK_UNREACHABLE:
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_PARTIAL_INPUT:
      return shell::LoadError::connection_failed;
    default:
      return shell::LoadError::other;
  }
}

shell::LoadError tls_error(int code) {
  switch (code) {
    // The peer was reached but spoke no TLS, or went away during the handshake.
    case G_TLS_ERROR_NOT_TLS:
    case G_TLS_ERROR_EOF:
      return shell::LoadError::connection_failed;
    default:
      return shell::LoadError::certificate_refused;
  }
}

}  // namespace

shell::LoadError classify_load_error(const GError* error) {
  if (!error) return shell::LoadError::other;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED:
        return shell::LoadError::cancelled;
      case WEBKIT_NETWORK_ERROR_FAILED:
      case WEBKIT_NETWORK_ERROR_TRANSPORT:
        return shell::LoadError::connection_failed;
      default:
        return shell::LoadError::other;
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    // The navigation policy, a browser page or a download took the load over.
    if (error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) {
      return shell::LoadError::cancelled;
    }
    return shell::LoadError::other;
  }
  if (error->domain == G_RESOLVER_ERROR) return shell::LoadError::name_not_resolved;
  if (error->domain == G_TLS_ERROR) return tls_error(error->code);
  if (error->domain == G_IO_ERROR) return io_error(error->code);
  return shell::LoadError::other;
}

bool is_refused_destination(const GError* error) {
  // The engine's own answer to a redirect to an address it never loads for a page of the
  // network (data:, about:blank), whatever the text says; and to an address it cannot show.
  return error && error->domain == WEBKIT_POLICY_ERROR &&
         (error->code == WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT ||
          error->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI);
}

}  // namespace veq::gtk
