#include "shell-linux/gtk/page_focus.h"

#include <optional>

#include "base/glib_ptr.h"
#include "shell-linux/gio/page_refocus_script.h"

namespace veq::gtk {
namespace {

// Per view, owned by its window.
struct PageFocus {
  // The time of the key for which the focus was last led into the page: a Tab the page could not
  // take (it has no control) comes back the same way and is then left to the view.
  std::optional<guint32> led_at{};
  // The time of the window's last key: the engine hands the focus on for a Tab the page passes
  // out of, outside any event of the toolkit's, and then gives the key back too.
  guint32 key_time = GDK_CURRENT_TIME;
  // The window took the focus before its first page was there to take it.
  bool waiting_for_page = false;
  // The focus is being led into the page, which reports its control's focus itself.
  bool leading = false;
};

// The engine moves the focus through the page on Tab and Shift+Tab alone; a Tab given to the
// view leads the focus from the document into its first (or last) control.
void send_tab(GtkWidget* view, bool backward, guint32 time) {
  GdkWindow* window = gtk_widget_get_window(view);
  if (!window) return;
  GdkDisplay* display = gdk_window_get_display(window);
  const guint keyval = backward ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Tab, &keys,
                                         &count))
    return;
  const guint16 keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = time;
    event->key.state = backward ? GDK_SHIFT_MASK : 0;
    event->key.keyval = keyval;
    event->key.hardware_keycode = keycode;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_widget_event(view, event);
    gdk_event_free(event);
  }
}

gboolean on_focus(GtkWidget* view, GtkDirectionType direction, gpointer data) {
  auto& state = *static_cast<PageFocus*>(data);
  if (gtk_widget_has_focus(view) || !gtk_widget_get_can_focus(view)) return FALSE;
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
  guint32 now = gtk_get_current_event_time();
  if (now == GDK_CURRENT_TIME) now = state.key_time;
  // Once per key: the engine's hand-over and the key it gives back (later than the next key,
  // at times) ask for the same move.
  if (state.led_at && now <= *state.led_at) return FALSE;
  state.led_at = now;
  state.leading = true;
  gtk_widget_grab_focus(view);
  state.leading = false;
  if (webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view))) {
    state.waiting_for_page = true;
  } else {
    send_tab(view, direction == GTK_DIR_TAB_BACKWARD, now);
  }
  return TRUE;
}

// Tab moves the focus in the page itself, or leads it in (on_focus); a click puts it where the
// person clicked.
bool page_places_focus(const GdkEvent* event) {
  if (!event) return false;
  if (event->type == GDK_BUTTON_PRESS || event->type == GDK_TOUCH_BEGIN) return true;
  guint keyval = 0;
  if (event->type != GDK_KEY_PRESS || !gdk_event_get_keyval(event, &keyval)) return false;
  return keyval == GDK_KEY_Tab || keyval == GDK_KEY_ISO_Left_Tab || keyval == GDK_KEY_KP_Tab;
}

// A page that had nothing to focus: the focus is on the view itself, and is reported so.
void on_refocused(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  const glib::GObjectPtr<JSCValue> focused(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
  g_clear_error(&error);
  if (focused && jsc_value_to_boolean(focused.get())) return;
  if (!gtk_widget_has_focus(GTK_WIDGET(view))) return;
  atk_object_notify_state_change(gtk_widget_get_accessible(GTK_WIDGET(view)), ATK_STATE_FOCUSED,
                                 TRUE);
}

gboolean on_focus_in(GtkWidget* view, GdkEvent*, gpointer data) {
  const auto& state = *static_cast<PageFocus*>(data);
  if (state.leading || state.waiting_for_page) return FALSE;
  const glib::Owned<GdkEvent, gdk_event_free> current(gtk_get_current_event());
  if (page_places_focus(current.get())) return FALSE;
  webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view), gio::REFOCUS_SCRIPT, -1,
                                      "veq-page-focus", nullptr, nullptr, on_refocused, nullptr);
  return FALSE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto& state = *static_cast<PageFocus*>(data);
  if (event != WEBKIT_LOAD_FINISHED || !state.waiting_for_page) return;
  state.waiting_for_page = false;
  if (gtk_widget_has_focus(GTK_WIDGET(view))) send_tab(GTK_WIDGET(view), false, state.key_time);
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  static_cast<PageFocus*>(data)->key_time = event->time;
  return FALSE;
}

// A focus the toolkit reports for the view would reach screen readers as a stop on a nameless
// container; the page's own control reports the focus once the page has it.
void keep_view_focus_unreported(GtkWidget* view) {
  atk_object_set_role(gtk_widget_get_accessible(view), ATK_ROLE_REDUNDANT_OBJECT);
}

void free_state(gpointer data, GClosure*) { delete static_cast<PageFocus*>(data); }

}  // namespace

void lead_focus_into_page(GtkWindow* window, WebKitWebView* view) {
  auto* state = new PageFocus;
  g_signal_connect(view, "focus", G_CALLBACK(on_focus), state);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), state);
  // The window hears every key first (the engine gives the view's keys to the page before the
  // view's own signal tells of them); it outlives the view, and holds the state.
  g_signal_connect_data(window, "key-press-event", G_CALLBACK(on_key_press), state, free_state,
                        static_cast<GConnectFlags>(0));
  g_signal_connect(view, "focus-in-event", G_CALLBACK(on_focus_in), state);
  keep_view_focus_unreported(GTK_WIDGET(view));
}

}  // namespace veq::gtk
