#include "shell-linux/gtk/notice_bar.h"

#include <utility>

#include "base/glib_ptr.h"

namespace veq::gtk {
namespace {

constexpr const char* CLOSE_NAME = "Yopish";
// Screen readers announce the bar by its name; GTK's own would be "Warning".
constexpr const char* BAR_NAME = "Ogohlantirish";

// The bar's own close button shows only an icon; screen readers would announce a button with
// no name. It sits beside the action area; nothing else there is a button. No tooltip: GTK
// would then ask for the pointer on every change of the window, also where there is none.
void name_close_button(GtkInfoBar* bar) {
  GtkWidget* row = gtk_widget_get_parent(gtk_info_bar_get_action_area(bar));
  if (!GTK_IS_CONTAINER(row)) return;
  glib::GListPtr children(gtk_container_get_children(GTK_CONTAINER(row)));
  for (GList* child = children.get(); child; child = child->next) {
    if (!GTK_IS_BUTTON(child->data)) continue;
    atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(child->data)), CLOSE_NAME);
  }
}

}  // namespace

NoticeBar::NoticeBar(GtkWidget* page)
    : page_(page),
      bar_(GTK_INFO_BAR(gtk_info_bar_new())),
      text_(GTK_LABEL(gtk_label_new(nullptr))),
      action_(GTK_BUTTON(gtk_info_bar_add_button(bar_, "", GTK_RESPONSE_ACCEPT))) {
  gtk_info_bar_set_message_type(bar_, GTK_MESSAGE_WARNING);
  gtk_info_bar_set_show_close_button(bar_, TRUE);
  // An alert is what screen readers announce on its appearing, with its text; an info bar's
  // role is not announced by every one of them.
  atk_object_set_role(gtk_widget_get_accessible(GTK_WIDGET(bar_)), ATK_ROLE_ALERT);
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(bar_)), BAR_NAME);
  name_close_button(bar_);
  // The text wraps, so that text and button fit the narrowest window.
  gtk_label_set_line_wrap(text_, TRUE);
  gtk_label_set_xalign(text_, 0.0F);
  gtk_widget_set_hexpand(GTK_WIDGET(text_), TRUE);
  gtk_container_add(GTK_CONTAINER(gtk_info_bar_get_content_area(bar_)), GTK_WIDGET(text_));
  gtk_widget_show(GTK_WIDGET(text_));
  // Shown and hidden by the program, never by the window showing all its widgets.
  gtk_widget_set_no_show_all(GTK_WIDGET(bar_), TRUE);
  g_signal_connect(bar_, "response", G_CALLBACK(on_response), this);
}

NoticeBar::~NoticeBar() { g_signal_handlers_disconnect_by_data(bar_, this); }

void NoticeBar::show(shell::Notice notice) {
  notice_ = std::move(notice);
  gtk_label_set_text(text_, notice_.text.c_str());
  gtk_button_set_label(action_, notice_.action_label.c_str());
  // A notice without an action has only its close button.
  gtk_widget_set_visible(GTK_WIDGET(action_), !notice_.action_label.empty());
  atk_object_set_description(gtk_widget_get_accessible(GTK_WIDGET(bar_)), notice_.text.c_str());
  gtk_widget_show(GTK_WIDGET(bar_));
}

void NoticeBar::hide() {
  // The focus goes back to the page rather than to nowhere.
  const bool had_focus = has_focus();
  gtk_widget_hide(GTK_WIDGET(bar_));
  notice_ = {};
  if (had_focus) gtk_widget_grab_focus(page_);
}

bool NoticeBar::shown() const { return gtk_widget_get_visible(GTK_WIDGET(bar_)); }

bool NoticeBar::has_focus() const {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(bar_));
  GtkWidget* focus = GTK_IS_WINDOW(toplevel) ? gtk_window_get_focus(GTK_WINDOW(toplevel)) : nullptr;
  return focus && gtk_widget_is_ancestor(focus, GTK_WIDGET(bar_));
}

void NoticeBar::focus() { gtk_widget_grab_focus(GTK_WIDGET(action_)); }

void NoticeBar::on_response(GtkInfoBar*, gint response, gpointer data) {
  auto& self = *static_cast<NoticeBar*>(data);
  // Copies: the callback may replace the notice, or end this bar, while it runs.
  if (response == GTK_RESPONSE_ACCEPT) {
    if (auto action = self.notice_.on_action) action();
  } else if (response == GTK_RESPONSE_CLOSE || response == GTK_RESPONSE_CANCEL) {
    // CANCEL is the bar's own answer to Escape.
    auto dismiss = std::move(self.notice_.on_dismiss);
    self.hide();
    if (dismiss) dismiss();
  }
}

}  // namespace veq::gtk
