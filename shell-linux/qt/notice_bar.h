#pragma once

#include <QtWidgets/QFrame>

#include "shell/notice.h"

class QLabel;
class QPushButton;

namespace veq::qt {

// A window's notice: a warning bar with the text, one button for the action and a close
// button. Real widgets, so Tab reaches both buttons, Space and Enter press them and screen
// readers read the text. Hidden until shown. Main thread only.
class NoticeBar : public QFrame {
 public:
  explicit NoticeBar(QWidget* parent);
  void show_notice(shell::Notice notice);
  void hide_notice();

 private:
  void act();
  void dismiss();

  QLabel* text_;
  QPushButton* action_;
  shell::Notice notice_;
};

// Gives the bars their role for screen readers; once, before the first bar is made.
void make_notice_bars_accessible();

}  // namespace veq::qt
