#include "shell-linux/qt/load_errors.h"

namespace veq::qt {
namespace {

// The engine's network error codes (net_error_list.h of Chromium) that the program tells apart.
shell::LoadError connection_error(int code) {
  switch (code) {
    case -3:  // aborted: a newer navigation, the program, the navigation policy, a download
      return shell::LoadError::cancelled;
    case -105:  // name not resolved
    case -137:  // name resolution failed
      return shell::LoadError::name_not_resolved;
    case -7:    // timed out
    case -118:  // connection timed out
      return shell::LoadError::timed_out;
    case -100:  // connection closed
    case -101:  // connection reset
    case -102:  // connection refused
    case -104:  // connection failed
    case -106:  // internet disconnected
    case -107:  // the peer spoke no TLS, or left during the handshake
    case -109:  // address unreachable
    case -324:  // empty response
      return shell::LoadError::connection_failed;
    default:
      // Certificate errors are -200 to -299, whichever domain reports them.
      if (code <= -200 && code >= -299) return shell::LoadError::certificate_refused;
      return shell::LoadError::other;
  }
}

}  // namespace

std::optional<shell::LoadError> classify_load_error(const QWebEngineLoadingInfo& info) {
  if (info.status() == QWebEngineLoadingInfo::LoadStoppedStatus) {
    return shell::LoadError::cancelled;
  }
  if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus) return std::nullopt;
  switch (info.errorDomain()) {
    case QWebEngineLoadingInfo::HttpStatusCodeDomain:
      return std::nullopt;  // the server's own answer is shown
    case QWebEngineLoadingInfo::CertificateErrorDomain:
      return shell::LoadError::certificate_refused;
    case QWebEngineLoadingInfo::ConnectionErrorDomain:
    case QWebEngineLoadingInfo::InternalErrorDomain:
    case QWebEngineLoadingInfo::HttpErrorDomain:
    case QWebEngineLoadingInfo::DnsErrorDomain:
      return connection_error(info.errorCode());
    default:
      return shell::LoadError::other;
  }
}

}  // namespace veq::qt
