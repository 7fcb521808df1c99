#include "shell-linux/gtk/announcer.h"

namespace veq::gtk {
namespace {

// An accessible that is no widget: it has no place on the screen and shows only to screen
// readers, while a message stands.
struct SpokenMessage {
  AtkObject parent;
  gboolean showing;
};

struct SpokenMessageClass {
  AtkObjectClass parent_class;
};

G_DEFINE_TYPE(SpokenMessage, spoken_message, ATK_TYPE_OBJECT)

AtkStateSet* spoken_message_ref_state_set(AtkObject* object) {
  AtkStateSet* states = ATK_OBJECT_CLASS(spoken_message_parent_class)->ref_state_set(object);
  // A screen reader passes over an object with no states, and calls an insensitive one grayed.
  atk_state_set_add_state(states, ATK_STATE_ENABLED);
  atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
  atk_state_set_add_state(states, ATK_STATE_VISIBLE);
  if (reinterpret_cast<SpokenMessage*>(object)->showing) {
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  return states;
}

void spoken_message_class_init(SpokenMessageClass* klass) {
  ATK_OBJECT_CLASS(klass)->ref_state_set = spoken_message_ref_state_set;
}

void spoken_message_init(SpokenMessage* self) {
  self->showing = FALSE;
  atk_object_set_role(ATK_OBJECT(self), ATK_ROLE_NOTIFICATION);
}

void set_showing(AtkObject* message, bool showing) {
  reinterpret_cast<SpokenMessage*>(message)->showing = showing;
  atk_object_notify_state_change(message, ATK_STATE_SHOWING, showing);
}

}  // namespace

Announcer::Announcer(GtkWindow* window)
    : message_(ATK_OBJECT(g_object_new(spoken_message_get_type(), nullptr))) {
  atk_object_set_parent(message_.get(), gtk_widget_get_accessible(GTK_WIDGET(window)));
}

void Announcer::announce(const std::string& text) {
  // Hidden first, so the same message said twice appears twice.
  if (reinterpret_cast<SpokenMessage*>(message_.get())->showing) set_showing(message_.get(), false);
  atk_object_set_name(message_.get(), text.c_str());
  set_showing(message_.get(), true);
}

}  // namespace veq::gtk
