// Runs inside the engine's web processes. Gives every main-frame document the page's bridge
// object and forwards its calls to the application together with the address of the document
// that made them, as the engine recorded it when it made the document's window object.
#include <gmodule.h>
#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/glib_ptr.h"
#include "shell-linux/web-extension/browser_page_requests.h"
#include "shell-linux/web-extension/engine_features_report.h"
#include "shell-linux/web-extension/warm_connection.h"
#include "shell-linux/web_process_messages.h"

namespace veq::web_process {
namespace {

// Installed before any script of the page runs, so the page cannot have replaced the builtins
// it uses. The object is frozen and cannot be redefined. Returns the document's event
// dispatcher: the application sends events only to documents it let subscribe.
constexpr const char* INSTALLER = R"JS((function (send) {
  'use strict';
  const PromiseCtor = Promise;
  const stringify = JSON.stringify;
  const listeners = new Map();
  const invoke = (command, args) => new PromiseCtor((resolve, reject) =>
    send(String(command), stringify(args === undefined ? {} : args), resolve, reject));
  const bridge = Object.freeze({
    invoke,
    listen(event, callback) {
      const name = String(event);
      if (typeof callback !== 'function') return PromiseCtor.reject('callback must be a function');
      return invoke('event:listen', {event: name}).then((id) => {
        if (!listeners.has(name)) listeners.set(name, []);
        listeners.get(name).push(callback);
        return id;
      });
    },
  });
  Object.defineProperty(window, 'veqBridge', {value: bridge, writable: false, configurable: false});
  return (event, payload) => {
    for (const callback of listeners.get(event) || []) {
      try { callback({event, payload}); } catch (error) { setTimeout(() => { throw error; }); }
    }
  };
}))JS";

// What a document's bridge knows of it, fixed when the engine made its window object; owned by
// the document's own send function, so it goes when the document's script heap lets go of it.
struct DocumentBridge {
  WebKitWebExtension* extension;
  guint64 page_id;
  GWeakRef frame;
  std::string address;  // the frame's address when the document's window object was made
  guint64 token;        // names the document to the application, for events it subscribes to
};

// The current main-frame document of each page: its token and its event dispatcher. Replaced
// when the next document comes, erased when the page goes.
struct PageDocument {
  guint64 token;
  glib::GObjectPtr<JSCValue> dispatcher;
};
std::unordered_map<guint64, PageDocument>& page_documents() {
  static std::unordered_map<guint64, PageDocument> by_page;
  return by_page;
}

guint64 new_document_token() {
  return (static_cast<guint64>(g_random_int()) << 32) | g_random_int();
}

// Scheme, host and port of an address; empty for one without a host (about:blank, data:).
std::string origin_of(const char* address) {
  glib::GUriPtr uri(address ? g_uri_parse(address, G_URI_FLAGS_NONE, nullptr) : nullptr);
  if (!uri || !g_uri_get_host(uri.get())) return {};
  return std::string(g_uri_get_scheme(uri.get())) + "://" + g_uri_get_host(uri.get()) + ":" +
         std::to_string(g_uri_get_port(uri.get()));
}

// Whether the calling document is still its frame's document: its window object is the
// frame's current one, and the frame has not committed a load of another origin (a document's
// unload handlers run after that, under the next address).
bool still_shown(const DocumentBridge& document, WebKitFrame* frame) {
  glib::GObjectPtr<JSCContext> current(
      webkit_frame_get_js_context_for_script_world(frame, webkit_script_world_get_default()));
  const std::string origin = origin_of(document.address.c_str());
  return current.get() == jsc_context_get_current() && !origin.empty() &&
         origin == origin_of(webkit_frame_get_uri(frame));
}

struct PendingCall {
  glib::GObjectPtr<JSCValue> resolve;
  glib::GObjectPtr<JSCValue> reject;
};

// Texts cross as bytes: a command name, and so a refusal that quotes it, may hold a NUL.
void settle(PendingCall& call, bool ok, std::string_view payload) {
  JSCContext* context = jsc_value_get_context(call.resolve.get());
  if (ok) {
    glib::GObjectPtr<JSCValue> value(
        jsc_value_new_from_json(context, std::string(payload).c_str()));
    if (!value) value.reset(jsc_value_new_null(context));
    glib::GObjectPtr<JSCValue>(
        jsc_value_function_call(call.resolve.get(), JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
  } else {
    glib::GBytesPtr bytes(g_bytes_new(payload.data(), payload.size()));
    glib::GObjectPtr<JSCValue> text(jsc_value_new_string_from_bytes(context, bytes.get()));
    glib::GObjectPtr<JSCValue>(
        jsc_value_function_call(call.reject.get(), JSC_TYPE_VALUE, text.get(), G_TYPE_NONE));
  }
}

void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  glib::ErrorSlot error;
  glib::GObjectPtr<WebKitUserMessage> reply(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, error.out()));
  if (!reply) {
    settle(*call, false, error ? error.message() : "the application did not answer");
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply.get());
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bay)"))) {
    settle(*call, false, "malformed reply from the application");
    return;
  }
  gboolean ok = FALSE;
  GVariant* payload = nullptr;
  g_variant_get(parameters, "(b@ay)", &ok, &payload);
  const glib::GVariantPtr owned_payload(payload);
  gsize size = 0;
  const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(payload, &size, 1));
  settle(*call, ok, std::string_view(bytes ? bytes : "", size));
}

void send(JSCValue* command, const char* arguments, JSCValue* resolve, JSCValue* reject,
          gpointer data) {
  auto* document = static_cast<DocumentBridge*>(data);
  auto call = std::make_unique<PendingCall>(
      PendingCall{glib::GObjectPtr<JSCValue>(JSC_VALUE(g_object_ref(resolve))),
                  glib::GObjectPtr<JSCValue>(JSC_VALUE(g_object_ref(reject)))});
  glib::GObjectPtr<WebKitFrame> frame(static_cast<WebKitFrame*>(g_weak_ref_get(&document->frame)));
  WebKitWebPage* page = webkit_web_extension_get_page(document->extension, document->page_id);
  if (!page || !frame || !still_shown(*document, frame.get())) {
    settle(*call, false, "the calling document is no longer shown");
    return;
  }
  // The name goes as the page wrote it, NULs included, so it is decided on whole.
  glib::GBytesPtr name(jsc_value_to_string_as_bytes(command));
  WebKitUserMessage* message = webkit_user_message_new(
      BRIDGE_INVOKE_MESSAGE,
      g_variant_new("(st@ays)", document->address.c_str(), document->token,
                    g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, name.get(), TRUE),
                    arguments ? arguments : "null"));
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, call.release());
}

void free_document_bridge(gpointer data) {
  auto* document = static_cast<DocumentBridge*>(data);
  g_weak_ref_clear(&document->frame);
  delete document;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer extension) {
  if (!webkit_frame_is_main_frame(frame)) return;  // frames inside a page get no bridge
  glib::GObjectPtr<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
  report_engine_features(page, context.get());
  // The frame already records the new document's address here; a document without one gets
  // a bridge whose every call is refused.
  const char* address = webkit_frame_get_uri(frame);
  auto* document = new DocumentBridge{static_cast<WebKitWebExtension*>(extension),
                                      webkit_web_page_get_id(page),
                                      {},
                                      address ? address : "",
                                      new_document_token()};
  g_weak_ref_init(&document->frame, frame);
  const guint64 token = document->token;
  glib::GObjectPtr<JSCValue> sender(jsc_value_new_function(
      context.get(), nullptr, G_CALLBACK(send), document, free_document_bridge, G_TYPE_NONE, 4,
      JSC_TYPE_VALUE, G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  glib::GObjectPtr<JSCValue> installer(jsc_context_evaluate(context.get(), INSTALLER, -1));
  glib::GObjectPtr<JSCValue> dispatcher(
      jsc_value_function_call(installer.get(), JSC_TYPE_VALUE, sender.get(), G_TYPE_NONE));
  // The page's previous document is gone or cached; either way it hears no more events.
  if (dispatcher && jsc_value_is_function(dispatcher.get())) {
    page_documents()[webkit_web_page_get_id(page)] = PageDocument{token, std::move(dispatcher)};
  } else {
    page_documents().erase(webkit_web_page_get_id(page));
  }
}

// The window's messages to the page: warm-ups, and events, which go to the document that
// subscribed, named by its token, and to no later one.
gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  if (warm_connection(page, message)) return TRUE;
  if (g_strcmp0(webkit_user_message_get_name(message), BRIDGE_EVENT_MESSAGE) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tss)"))) return TRUE;
  guint64 token = 0;
  const char* event = nullptr;
  const char* payload = nullptr;
  g_variant_get(parameters, "(t&s&s)", &token, &event, &payload);
  auto found = page_documents().find(webkit_web_page_get_id(page));
  if (found == page_documents().end() || found->second.token != token) return TRUE;
  JSCValue* dispatcher = found->second.dispatcher.get();
  glib::GObjectPtr<JSCValue> value(
      jsc_value_new_from_json(jsc_value_get_context(dispatcher), payload));
  glib::GObjectPtr<JSCValue>(jsc_value_function_call(dispatcher, G_TYPE_STRING, event,
                                                     JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
  return TRUE;
}

void forget_page(gpointer page_id, GObject*) {
  page_documents().erase(static_cast<guint64>(GPOINTER_TO_SIZE(page_id)));
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
  stop_browser_page_requests(page);
  g_object_weak_ref(G_OBJECT(page), forget_page,
                    GSIZE_TO_POINTER(static_cast<gsize>(webkit_web_page_get_id(page))));
}

}  // namespace
}  // namespace veq::web_process

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data) {
  veq::web_process::set_browser_pages(user_data);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(veq::web_process::on_window_object_cleared), extension);
  g_signal_connect(extension, "page-created", G_CALLBACK(veq::web_process::on_page_created),
                   nullptr);
}
