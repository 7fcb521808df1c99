/*
 * Answers requests on the asset scheme from the config's compiled-in asset set.
 * shell::answer_asset_request finds the body, type and policy for an address, and the handler
 * wraps the body in a memory stream, sets the content type and headers, and finishes the request.
 * The handler reads the config through the pointer given at registration, so the config must
 * outlive the context.
 */
#include "shell-linux/gtk/asset_scheme.h"

#include <libsoup/soup.h>

#include <string>

#include "base/glib_ptr.h"
#include "shell/asset_protocol.h"
#include "shell/local_pages.h"

namespace veq::gtk {

namespace {

void answer(WebKitURISchemeRequest* request, gpointer data) {
  const auto& config = *static_cast<const shell::AppConfig*>(data);
  auto response =
      shell::answer_asset_request(webkit_uri_scheme_request_get_uri(request), *config.assets,
                                  config.security.content_security_policy);
  // With no asset for the address, the request fails as not found rather than answering with an
  // empty body.
  if (!response) {
    glib::GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such page"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  // The set outlives every request, so the body is handed over without a copy.
  glib::GObjectPtr<GInputStream> body(g_memory_input_stream_new_from_data(
      response->body.data(), static_cast<gssize>(response->body.size()), nullptr));
  glib::GObjectPtr<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(body.get(), static_cast<gint64>(response->body.size())));
  webkit_uri_scheme_response_set_content_type(reply.get(), response->mime_type.c_str());
  const auto& extra = config.security.extra_headers;
  // Headers are built only when there is a policy to send, or a page with extra headers; a
  // non-page asset never gets the extra headers.
  if (response->content_security_policy || (response->is_page && !extra.empty())) {
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    if (response->content_security_policy)
      soup_message_headers_append(headers, "Content-Security-Policy",
                                  response->content_security_policy->c_str());
    if (response->is_page) {
      for (const auto& [name, value] : extra)
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes the headers
  }
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const shell::AppConfig& config) {
  const std::string scheme(shell::ASSET_SCHEME);
  // The handler only reads the config through this pointer, and no destroy function is given, so
  // the context never frees it.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer,
                                         const_cast<shell::AppConfig*>(&config), nullptr);
  webkit_security_manager_register_uri_scheme_as_secure(
      webkit_web_context_get_security_manager(context), scheme.c_str());
}

}  // namespace veq::gtk
