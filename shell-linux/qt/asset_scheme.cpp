/*
 * Registers the program's asset scheme with the engine and answers its requests from the
 * compiled-in asset set. Each address goes to shell::answer_asset_request with the configured
 * policy. An unknown address fails as not found, and a found one is answered with its MIME type
 * and a buffer parented to the job.
 */
#include "shell-linux/qt/asset_scheme.h"

#include <QtCore/QBuffer>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>
#include <QtWebEngineCore/QWebEngineUrlScheme>

#include <string>

#include "shell-linux/qt/page_head.h"
#include "shell/asset_protocol.h"
#include "shell/local_pages.h"

namespace veq::qt {

void register_asset_scheme_name() {
  QWebEngineUrlScheme scheme(QByteArray::fromStdString(std::string(shell::ASSET_SCHEME)));
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void AssetSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const auto address = job->requestUrl().toString(QUrl::FullyEncoded).toStdString();
  auto response = shell::answer_asset_request(address, *config_.assets,
                                              config_.security.content_security_policy);
  if (!response) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  auto* body = new QBuffer(job);
  // A policy to carry is written into the page's head, which builds a new copy of the body;
  // otherwise the body is served as it stands.
  if (response->content_security_policy) {
    body->setData(QByteArray::fromStdString(
        with_policy_element(response->body, *response->content_security_policy)));
  } else {
    // The set outlives every request, so the bytes are handed over without a copy.
    body->setData(QByteArray::fromRawData(response->body.data(),
                                          static_cast<qsizetype>(response->body.size())));
  }
  job->reply(QByteArray::fromStdString(response->mime_type), body);
}

}  // namespace veq::qt
