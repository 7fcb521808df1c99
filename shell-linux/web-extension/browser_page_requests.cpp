// The application never lets the web view load a browser page; the navigation question it is
// asked does not say which frame a navigation is for, so it lets such navigations go on to their
// request, and this stops them here, before anything is sent. The stopped request's address
// gets a prefix of a scheme nobody serves: the load fails at once, and only a failure of the
// main frame reaches the application, which hands that one off.
#include "shell-linux/web-extension/browser_page_requests.h"

#include <memory>
#include <string>
#include <vector>

#include "base/glib_ptr.h"
#include "shell/browser_pages.h"
#include "url/url.h"

namespace veq::web_process {
namespace {

struct BrowserPageList {
  std::string stopped_prefix;
  std::vector<url::Url> addresses;
};

BrowserPageList& browser_page_list() {
  static BrowserPageList pages;
  return pages;
}

gboolean on_send_request(WebKitWebPage*, WebKitURIRequest* request, WebKitURIResponse*, gpointer) {
  const char* address = webkit_uri_request_get_uri(request);
  // Read with the application's own rule, so every spelling that it hands off is stopped here.
  if (address && shell::is_browser_page_address(browser_page_list().addresses, address)) {
    const std::string stopped = browser_page_list().stopped_prefix + address;
    webkit_uri_request_set_uri(request, stopped.c_str());
  }
  return FALSE;
}

}  // namespace

void set_browser_pages(const GVariant* data) {
  auto* pages = const_cast<GVariant*>(data);
  if (!pages || !g_variant_is_of_type(pages, G_VARIANT_TYPE("(sas)"))) return;
  const char* prefix = nullptr;
  GVariantIter* iter = nullptr;
  g_variant_get(pages, "(&sas)", &prefix, &iter);
  const glib::GVariantIterPtr addresses(iter);
  browser_page_list().stopped_prefix = prefix;
  const char* address = nullptr;
  while (g_variant_iter_next(addresses.get(), "&s", &address)) {
    if (auto page = url::Url::parse(address))
      browser_page_list().addresses.push_back(*std::move(page));
  }
}

void stop_browser_page_requests(WebKitWebPage* page) {
  g_signal_connect(page, "send-request", G_CALLBACK(on_send_request), nullptr);
}

}  // namespace veq::web_process
