/*
 * Keeps the window's navigations to browser pages away from the view. send_browser_pages gives the
 * web processes the stop prefix and each page's href. decide_browser_page lets such navigations go
 * on and ignores responses for them. take_stopped_browser_page recognises the failure the web
 * process makes of them and calls the page's hook. Both of the last two find the page with
 * browser_page_for, which returns the first page that matches a parsed address.
 */
#include "shell-linux/gtk/browser_pages.h"

#include <optional>
#include <string_view>

#include "shell/browser_pages.h"

namespace veq::gtk {
namespace {

// The web-process module puts this in front of a stopped request's address. The navigation
// policy refuses the scheme, so a page cannot produce such a failure by navigating to one.
constexpr std::string_view STOPPED_PREFIX = "veq-stopped-browser-page:";

const BrowserPage* browser_page_for(const BrowserPages& browser_pages, const char* address) {
  if (!address) return nullptr;
  auto target = url::Url::parse(address);
  if (!target) return nullptr;
  for (const auto& browser_page : browser_pages) {
    if (shell::is_browser_page(browser_page.page, *target)) return &browser_page;
  }
  return nullptr;
}

// Response questions carry their request directly; any other type reaching here is a navigation,
// whose request comes through its navigation action.
const char* request_uri(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  WebKitURIRequest* request = nullptr;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    request =
        webkit_response_policy_decision_get_request(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  } else {
    request = webkit_navigation_action_get_request(
        webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
  }
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

}  // namespace

void send_browser_pages(WebKitWebContext* context, const BrowserPages& browser_pages) {
  GVariantBuilder pages;
  g_variant_builder_init(&pages, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& browser_page : browser_pages) {
    g_variant_builder_add(&pages, "s", browser_page.page.href().c_str());
  }
  // Sent as a (string, string array) tuple: the prefix first, then the hrefs in the vector's
  // order.
  webkit_web_context_set_web_extensions_initialization_user_data(
      context, g_variant_new("(sas)", std::string(STOPPED_PREFIX).c_str(), &pages));
}

bool decide_browser_page(const BrowserPages& browser_pages, WebKitPolicyDecision* decision,
                         WebKitPolicyDecisionType type) {
  // The address is never read for new-window requests; these, like questions about other
  // addresses, are left to the caller.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION ||
      !browser_page_for(browser_pages, request_uri(decision, type))) {
    return false;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  return true;
}

bool take_stopped_browser_page(const BrowserPages& browser_pages, const char* failing_uri) {
  const std::string_view failing = failing_uri ? failing_uri : "";
  // A failure without the prefix is an ordinary load error for the caller; with it, true comes
  // back even when no page matches, so no error page shows.
  if (!failing.starts_with(STOPPED_PREFIX)) return false;
  const std::string address(failing.substr(STOPPED_PREFIX.size()));
  // An address that names no browser page is refused like any failure: nothing is opened.
  if (const BrowserPage* browser_page = browser_page_for(browser_pages, address.c_str())) {
    // This parse cannot fail, because browser_page_for has just parsed the same address.
    browser_page->hook(*url::Url::parse(address));
  }
  return true;
}

}  // namespace veq::gtk
