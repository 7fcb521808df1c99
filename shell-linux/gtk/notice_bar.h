#pragma once

#include <gtk/gtk.h>

#include "shell/notice.h"

namespace veq::gtk {

// A window's notice: a warning info bar with the text, one button for the action (none for a
// notice without one) and the bar's own close button. Real widgets, so Tab reaches both buttons,
// Space and Enter press them and screen readers read the text. Hidden until shown. Main thread
// only; lives no longer than the widget and is destroyed before the widget is.
class NoticeBar {
 public:
  NoticeBar();
  ~NoticeBar();
  NoticeBar(const NoticeBar&) = delete;
  NoticeBar& operator=(const NoticeBar&) = delete;

  // To be packed by the window, which then owns it.
  GtkWidget* widget() const { return GTK_WIDGET(bar_); }
  void show(shell::Notice notice);
  void hide();

 private:
  static void on_response(GtkInfoBar* bar, gint response, gpointer self);

  GtkInfoBar* bar_;
  GtkLabel* text_;
  GtkButton* action_;
  shell::Notice notice_;
};

}  // namespace veq::gtk
