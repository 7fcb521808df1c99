#include "shell-linux/qt/bridge_scheme.h"

#include <QtCore/QBuffer>
#include <QtCore/QPointer>
#include <QtWebEngineCore/QWebEngineUrlRequestJob>
#include <QtWebEngineCore/QWebEngineUrlScheme>

#include <optional>
#include <string>

#include "shell-linux/gio/bridge_calls.h"
#include "shell-linux/gio/runtime.h"
#include "shell-linux/qt/bridge_script.h"
#include "shell-linux/qt/capture_script.h"
#include "shell-linux/qt/capture_state.h"
#include "shell-linux/qt/origins.h"
#include "shell-linux/qt/web_window.h"
#include "shell/bridge_policy.h"

namespace veq::qt {
namespace {

using JobPointer = QPointer<QWebEngineUrlRequestJob>;

// One call as the page's bridge object sends it: the document's token, the command's name and
// the JSON arguments, each as the UTF-8 bytes the page gave.
struct Call {
  std::string document;
  std::string command;
  std::string arguments;
};

bool is_token(const std::string& text) {
  return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// The query of a call, "d=<token>&c=<command>&a=<arguments>", each value percent-encoded.
std::optional<Call> read_call(const QByteArray& query) {
  std::optional<std::string> document, command, arguments;
  for (const QByteArray& pair : query.split('&')) {
    const auto equals = pair.indexOf('=');
    if (equals < 0) return std::nullopt;
    const QByteArray name = pair.left(equals);
    const std::string value = QByteArray::fromPercentEncoding(pair.mid(equals + 1)).toStdString();
    auto* slot = name == "d"   ? &document
                 : name == "c" ? &command
                 : name == "a" ? &arguments
                               : nullptr;
    if (!slot || *slot) return std::nullopt;
    *slot = value;
  }
  if (!document || !command || !arguments || !is_token(*document)) return std::nullopt;
  return Call{*document, *command, *arguments};
}

QByteArray query_of(QWebEngineUrlRequestJob& job) {
  return job.requestUrl().query(QUrl::FullyEncoded).toUtf8();
}

// A piece of a long call: its address is "/<token>/<number>/part" or, for the last, ".../last".
struct Piece {
  std::string document;
  std::string call;
  bool last = false;
};

std::optional<Piece> read_piece(QWebEngineUrlRequestJob& job) {
  const QStringList steps = job.requestUrl().path().split('/');
  if (steps.size() != 4 || !steps[0].isEmpty()) return std::nullopt;
  const std::string document = steps[1].toStdString();
  bool number = false;
  steps[2].toULongLong(&number);
  if (!is_token(document) || !number || (steps[3] != "part" && steps[3] != "last"))
    return std::nullopt;
  return Piece{document, steps[2].toStdString(), steps[3] == "last"};
}

void answer(QWebEngineUrlRequestJob* job, bool ok, const std::string& payload) {
  auto* body = new QBuffer(job);
  body->setData(QByteArray(ok ? "1" : "0") + QByteArray::fromStdString(payload));
  job->reply("text/plain", body);
}

bool committed_page_may_call(gio::Runtime& runtime, WebWindow& window, std::string_view command) {
  return gio::committed_page_may_call(runtime, window.label(), window.committed_url(), command);
}

}  // namespace

void register_bridge_scheme_name() {
  QWebEngineUrlScheme scheme(BRIDGE_SCHEME);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  // Secure, so pages of the service may call it too (and be refused by the program, not by the
  // engine); answered to every origin, as the program decides each call itself.
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
  QWebEngineUrlScheme::registerScheme(scheme);
}

// A report of a page's capture script goes to the window whose page is of the reporting
// document's origin; the script wants no answer.
void BridgeSchemeHandler::take_capture_word(QWebEngineUrlRequestJob* job) {
  const auto word =
      job->requestMethod() == "POST" ? read_capture_word(job->requestUrl()) : std::nullopt;
  if (!word) {
    job->fail(QWebEngineUrlRequestJob::RequestDenied);
    return;
  }
  for (const auto& entry : windows_) {
    auto window = entry.lock();
    if (window && is_origin_of(job->initiator(), window->committed_url())) {
      window->capture().page_said(*word);
    }
  }
  job->reply("text/plain", new QBuffer(job));
}

std::shared_ptr<WebWindow> BridgeSchemeHandler::page_of(const QUrl& origin) const {
  std::shared_ptr<WebWindow> found;
  for (const auto& entry : windows_) {
    auto window = entry.lock();
    if (window && is_origin_of(origin, window->committed_url())) found = std::move(window);
  }
  return found;
}

void BridgeSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  if (job->requestUrl().host() == CAPTURE_REPORT_HOST) {
    take_capture_word(job);
    return;
  }
  if (job->requestMethod() != "POST") {
    answer(job, false, "malformed bridge call");
    return;
  }
  if (job->requestUrl().path() == "/") {
    take_call(job, query_of(*job), std::nullopt);
    return;
  }
  const auto piece = read_piece(*job);
  if (!piece) {
    answer(job, false, "malformed bridge call");
    return;
  }
  // Pieces are held only for a window's page of the moment: those of a page that has gone (or
  // that never was one) are dropped, so a call left unfinished holds nothing for long.
  std::erase_if(pieces_, [this](const auto& entry) { return !page_of(entry.second.origin); });
  if (!page_of(job->initiator())) {
    answer(job, false, "malformed bridge call");
    return;
  }
  // Every piece must come from the origin that sent the first.
  const std::string key = piece->document + '/' + piece->call;
  auto [held, first] = pieces_.try_emplace(key, HeldCall{job->initiator(), {}});
  if (!first && held->second.origin != job->initiator()) {
    pieces_.erase(held);
    answer(job, false, "malformed bridge call");
    return;
  }
  held->second.query += query_of(*job);
  if (!piece->last) {
    answer(job, true, "");
    return;
  }
  const QByteArray query = std::move(held->second.query);
  pieces_.erase(held);
  take_call(job, query, piece->document);
}

void BridgeSchemeHandler::take_call(QWebEngineUrlRequestJob* job, const QByteArray& query,
                                    const std::optional<std::string>& document) {
  const auto call = read_call(query);
  if (!call || (document && call->document != *document)) {
    answer(job, false, "malformed bridge call");
    return;
  }
  const std::shared_ptr<WebWindow> caller = page_of(job->initiator());
  if (!caller || !committed_page_may_call(*runtime_, *caller, call->command)) {
    answer(job, false, shell::command_not_allowed_message(call->command));
    return;
  }
  gio::BridgeCaller bridge_caller{
      .window = caller,
      .listen = [caller, document = call->document](
                    const std::string& event) { caller->subscribe(document, event); },
      .still_allowed =
          [runtime = runtime_, caller, command = call->command] {
            return committed_page_may_call(*runtime, *caller, command);
          }};
  gio::run_bridge_call(runtime_, std::move(bridge_caller), call->command, call->arguments,
                       [job = JobPointer(job)](bool ok, const std::string& payload) {
                         if (job) answer(job, ok, payload);  // unless the page went away meanwhile
                       });
}

}  // namespace veq::qt
