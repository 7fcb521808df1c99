// Runs inside the engine's web processes. Gives every main-frame document the page's bridge
// object and forwards its calls to the application together with the address of the frame
// that made them, as the engine knows it.
#include <gmodule.h>
#include <webkit2/webkit-web-extension.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Names of the user message this module sends to the view for a call and the one it receives from
// it for an event. The application must use the same names.
constexpr const char* kInvokeMessage = "veq-bridge.invoke";
constexpr const char* kEventMessage = "veq-bridge.event";

// Installed before any script of the page runs, so the page cannot have replaced the builtins
// it uses. The object is frozen and cannot be redefined. Returns the document's event
// dispatcher: the application sends events only to documents it let subscribe.
constexpr const char* kInstaller = R"JS((function (send) {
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

// Ref takes over a reference the caller already holds, adds none, and drops it when it goes out of
// scope.
template <class T>
struct Unref {
  void operator()(T* object) const { g_object_unref(object); }
};
template <class T>
using Ref = std::unique_ptr<T, Unref<T>>;
struct BytesUnref {
  void operator()(GBytes* bytes) const { g_bytes_unref(bytes); }
};
using GBytesPtr = std::unique_ptr<GBytes, BytesUnref>;

// Per-document data of the send function. The page is looked up again by id and the frame through
// a weak reference, so a call from a page or frame already gone is refused. It is freed by
// free_frame_ref when the function holding it is destroyed.
struct FrameRef {
  WebKitWebExtension* extension;
  guint64 page_id;
  GWeakRef frame;
};

// The event dispatcher of each page's current main-frame document.
std::unordered_map<guint64, Ref<JSCValue>>& dispatchers() {
  // Keyed by page id. A new main-frame document of the same page overwrites the entry, so events
  // reach only the latest one.
  static std::unordered_map<guint64, Ref<JSCValue>> by_page;
  return by_page;
}

// The page promise's resolve and reject functions, held until the application replies. on_reply
// owns and deletes it.
struct PendingCall {
  Ref<JSCValue> resolve;
  Ref<JSCValue> reject;
};

// Texts cross as bytes: a command name, and so a refusal that quotes it, may hold a NUL.
void settle(PendingCall& call, bool ok, std::string_view payload) {
  // Both functions belong to one promise, so resolve's context serves for either value.
  JSCContext* context = jsc_value_get_context(call.resolve.get());
  if (ok) {
    Ref<JSCValue> value(jsc_value_new_from_json(context, std::string(payload).c_str()));
    // A payload that does not parse still resolves the promise, with null, instead of leaving it
    // pending.
    if (!value) value.reset(jsc_value_new_null(context));
    // The call's result is wrapped only so that it is released at once.
    Ref<JSCValue>(
        jsc_value_function_call(call.resolve.get(), JSC_TYPE_VALUE, value.get(), G_TYPE_NONE));
  } else {
    GBytesPtr bytes(g_bytes_new(payload.data(), payload.size()));
    Ref<JSCValue> text(jsc_value_new_string_from_bytes(context, bytes.get()));
    Ref<JSCValue>(
        jsc_value_function_call(call.reject.get(), JSC_TYPE_VALUE, text.get(), G_TYPE_NONE));
  }
}

// Each of the three paths calls settle, so no page promise stays pending after a failed send, a
// malformed reply or a normal answer.
void on_reply(GObject* page, GAsyncResult* result, gpointer data) {
  std::unique_ptr<PendingCall> call(static_cast<PendingCall*>(data));
  GError* error = nullptr;
  Ref<WebKitUserMessage> reply(
      webkit_web_page_send_message_to_view_finish(WEBKIT_WEB_PAGE(page), result, &error));
  if (!reply) {
    settle(*call, false, error ? error->message : "the application did not answer");
    if (error) g_error_free(error);
    return;
  }
  GVariant* parameters = webkit_user_message_get_parameters(reply.get());
  // A valid reply is (bay): whether the command succeeded, then JSON on success or the refusal's
  // text.
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(bay)"))) {
    settle(*call, false, "malformed reply from the application");
    return;
  }
  gboolean ok = FALSE;
  GVariant* payload = nullptr;
  g_variant_get(parameters, "(b@ay)", &ok, &payload);
  gsize size = 0;
  // An element size of 1 reads the byte array in place. An empty array may yield null, hence the
  // empty fallback.
  const auto* bytes = static_cast<const char*>(g_variant_get_fixed_array(payload, &size, 1));
  settle(*call, ok, std::string_view(bytes ? bytes : "", size));
  g_variant_unref(payload);
}

// The four parameters match the types declared for the function in on_window_object_cleared:
// command, JSON-encoded arguments, resolve, reject.
void send(JSCValue* command, const char* arguments, JSCValue* resolve, JSCValue* reject,
          gpointer data) {
  auto* ref = static_cast<FrameRef*>(data);
  auto call =
      std::make_unique<PendingCall>(PendingCall{Ref<JSCValue>(JSC_VALUE(g_object_ref(resolve))),
                                                Ref<JSCValue>(JSC_VALUE(g_object_ref(reject)))});
  // The address is read from the frame at call time, so the application judges the call by the
  // document the engine shows, not by anything the page claims.
  Ref<WebKitFrame> frame(static_cast<WebKitFrame*>(g_weak_ref_get(&ref->frame)));
  WebKitWebPage* page = webkit_web_extension_get_page(ref->extension, ref->page_id);
  const char* address = frame ? webkit_frame_get_uri(frame.get()) : nullptr;
  if (!page || !address) {
    settle(*call, false, "the calling page is gone");
    return;
  }
  // The name goes as the page wrote it, NULs included, so it is decided on whole.
  GBytesPtr name(jsc_value_to_string_as_bytes(command));
  WebKitUserMessage* message = webkit_user_message_new(
      kInvokeMessage,
      g_variant_new("(s@ays)", address,
                    g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, name.get(), TRUE),
                    arguments ? arguments : "null"));
  // Ownership of the pending call passes to on_reply through the user data.
  webkit_web_page_send_message_to_view(page, message, nullptr, on_reply, call.release());
}

void free_frame_ref(gpointer data) {
  auto* ref = static_cast<FrameRef*>(data);
  g_weak_ref_clear(&ref->frame);
  delete ref;
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer extension) {
  if (!webkit_frame_is_main_frame(frame)) return;  // frames inside a page get no bridge
  Ref<JSCContext> context(webkit_frame_get_js_context_for_script_world(frame, world));
  // Weak reference filled in next, so the JS function never keeps the frame alive.
  auto* ref =
      new FrameRef{static_cast<WebKitWebExtension*>(extension), webkit_web_page_get_id(page), {}};
  g_weak_ref_init(&ref->frame, frame);
  Ref<JSCValue> sender(jsc_value_new_function(context.get(), nullptr, G_CALLBACK(send), ref,
                                              free_frame_ref, G_TYPE_NONE, 4, JSC_TYPE_VALUE,
                                              G_TYPE_STRING, JSC_TYPE_VALUE, JSC_TYPE_VALUE));
  // Evaluated in the world this signal fired for, before the page's own scripts run. The function
  // it returns is the document's event dispatcher.
  Ref<JSCValue> installer(jsc_context_evaluate(context.get(), kInstaller, -1));
  Ref<JSCValue> dispatcher(
      jsc_value_function_call(installer.get(), JSC_TYPE_VALUE, sender.get(), G_TYPE_NONE));
  // Only a function is stored, so on_page_message can always call what it finds.
  if (dispatcher && jsc_value_is_function(dispatcher.get())) {
    dispatchers()[webkit_web_page_get_id(page)] = std::move(dispatcher);
  }
}

gboolean on_page_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
  // FALSE leaves other messages to other handlers. Events are answered TRUE even when dropped, as
  // they are this module's own.
  if (g_strcmp0(webkit_user_message_get_name(message), kEventMessage) != 0) return FALSE;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  auto found = dispatchers().find(webkit_web_page_get_id(page));
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ss)")) ||
      found == dispatchers().end()) {
    return TRUE;
  }
  const char* event = nullptr;
  const char* payload = nullptr;
  g_variant_get(parameters, "(&s&s)", &event, &payload);
  JSCValue* dispatcher = found->second.get();
  // The payload is JSON text and reaches the listeners as a parsed value, with the event name as a
  // string.
  Ref<JSCValue> value(jsc_value_new_from_json(jsc_value_get_context(dispatcher), payload));
  Ref<JSCValue>(jsc_value_function_call(dispatcher, G_TYPE_STRING, event, JSC_TYPE_VALUE,
                                        value.get(), G_TYPE_NONE));
  return TRUE;
}

void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
  // Each page listens for event messages from the view from the moment it is created.
  g_signal_connect(page, "user-message-received", G_CALLBACK(on_page_message), nullptr);
}

}  // namespace

// Entry point the engine calls when it loads this module into a web process. It connects both
// handlers before any page or document exists.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), extension);
  g_signal_connect(extension, "page-created", G_CALLBACK(on_page_created), nullptr);
}
