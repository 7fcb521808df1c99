/*
 * Gives each web view's accessible the page's title as its name and the states of a working
 * control. The shared accessible class's state-set function is swapped once, and the engine's
 * function still runs first. Each accessible keeps a weak reference to its view, and states are
 * added only while that view is alive.
 */
#include "shell-linux/gtk/page_accessible.h"

namespace veq::gtk {
namespace {

using RefStateSet = AtkStateSet* (*)(AtkObject*);

// The engine's class answers for every view's accessible; its own answer is kept and added to.
RefStateSet engine_state_set = nullptr;

constexpr const char* VIEW_KEY = "veq-page-view";

void free_weak_ref(gpointer data) {
  auto* ref = static_cast<GWeakRef*>(data);
  g_weak_ref_clear(ref);
  delete ref;
}

AtkStateSet* page_state_set(AtkObject* accessible) {
  AtkStateSet* states = engine_state_set(accessible);
  auto* ref = static_cast<GWeakRef*>(g_object_get_data(G_OBJECT(accessible), VIEW_KEY));
  auto* view = ref ? static_cast<GtkWidget*>(g_weak_ref_get(ref)) : nullptr;
  if (!view) return states;
  // An accessible the engine has marked defunct gets nothing added.
  if (!atk_state_set_contains_state(states, ATK_STATE_DEFUNCT)) {
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
    if (gtk_widget_get_visible(view)) atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (gtk_widget_get_mapped(view)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  // g_weak_ref_get gave a strong reference, released here.
  g_object_unref(view);
  return states;
}

void name_after_title(WebKitWebView* view, GParamSpec*, gpointer) {
  const char* title = webkit_web_view_get_title(view);
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(view)), title ? title : "");
}

}  // namespace

void expose_page_accessible(WebKitWebView* view) {
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(view));
  auto* klass = ATK_OBJECT_GET_CLASS(accessible);
  // Every view's accessible shares this class, so later views find it already replaced and keep
  // the engine's function from the first call. Saving again would store page_state_set itself,
  // which would then call itself.
  if (klass->ref_state_set != page_state_set) {
    engine_state_set = klass->ref_state_set;
    klass->ref_state_set = page_state_set;
  }
  // The accessible may outlive its view, held by the accessibility bus.
  auto* ref = new GWeakRef;
  g_weak_ref_init(ref, view);
  g_object_set_data_full(G_OBJECT(accessible), VIEW_KEY, ref, free_weak_ref);
  g_signal_connect(view, "notify::title", G_CALLBACK(name_after_title), nullptr);
  // The title may already be set before any notify arrives.
  name_after_title(view, nullptr, nullptr);
}

}  // namespace veq::gtk
