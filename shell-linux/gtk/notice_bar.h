#pragma once

#include <gtk/gtk.h>

#include "shell/notice.h"

namespace veq::gtk {

// A window's notice: a warning info bar with the text, one button for the action (none for a
// notice without one) and the bar's own close button. Real widgets, so Tab reaches both buttons,
// Space and Enter press them and screen readers read the text; screen readers meet the bar as an
// alert named by its text. Escape on it closes it. Hidden until shown. Main thread only; lives no
// longer than the widget and is destroyed before the widget is.
class NoticeBar {
 public:
  // `page` takes the keyboard focus back when the bar goes while it has it.
  explicit NoticeBar(GtkWidget* page);
  ~NoticeBar();
  NoticeBar(const NoticeBar&) = delete;
  NoticeBar& operator=(const NoticeBar&) = delete;

  // To be packed by the window, which then owns it.
  GtkWidget* widget() const { return GTK_WIDGET(bar_); }
  void show(shell::Notice notice);
  void hide();
  // Whether the bar is on show, and whether the keyboard focus is in it.
  bool shown() const;
  bool has_focus() const;
  // The keyboard focus to the bar's first button, its action.
  void focus();

 private:
  static void on_response(GtkInfoBar* bar, gint response, gpointer self);

  GtkWidget* page_;
  GtkInfoBar* bar_;
  GtkLabel* text_;
  GtkButton* action_;
  shell::Notice notice_;
};

}  // namespace veq::gtk
