#pragma once

#include <QtWidgets/QFrame>

#include "shell/notice.h"

class QLabel;
class QPushButton;
class QWidget;

namespace veq::qt {

// A window's notice: a warning bar with the text, a button for the action when the notice has
// one, and a close button. Real widgets, so Tab reaches the buttons, Space and Enter press them,
// Escape closes the bar and screen readers read the text. When the bar goes, the focus it had
// goes back to the page. Hidden until shown. Main thread only.
class NoticeBar : public QFrame {
 public:
  NoticeBar(QWidget* parent, QWidget* page);
  ~NoticeBar() override;
  void show_notice(shell::Notice notice);
  void hide_notice();
  QString text() const;
  // Moves the focus to the bar's first button, when the bar is on show.
  void focus_first();
  // The page hands the focus on past its last control (`forward`) or its first: the bar above
  // it takes it, its first button or its last, when the bar is on show.
  bool take_focus_from_page(bool forward);

 private:
  void act();
  void dismiss();

  QLabel* text_;
  QPushButton* action_;
  QWidget* close_ = nullptr;
  QWidget* page_;
  shell::Notice notice_;
};

// Gives the bars and the windows' announcers their roles for screen readers; once, before the
// first of them is made.
void make_notice_bars_accessible();

}  // namespace veq::qt
