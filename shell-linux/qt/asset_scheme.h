#pragma once

#include <QtWebEngineCore/QWebEngineUrlSchemeHandler>

#include "shell/app_config.h"

namespace veq::qt {

// Makes the program's own scheme known to the engine: a secure origin with a host. Before the
// application object exists, as the engine reads its schemes once.
void register_asset_scheme_name();

// Serves the compiled-in pages on the application's own origin. The engine's handlers cannot
// send headers, so a page carries its policy in its own head (page_head.h).
class AssetSchemeHandler : public QWebEngineUrlSchemeHandler {
 public:
  AssetSchemeHandler(const shell::AppConfig& config, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), config_(config) {}
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  const shell::AppConfig& config_;
};

}  // namespace veq::qt
