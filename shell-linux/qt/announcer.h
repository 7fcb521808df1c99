#pragma once

#include <QtWidgets/QLabel>

#include <string>

namespace veq::qt {

// What the window tells screen readers at once: a notification of the window, with no size
// and nothing drawn, that appears with the text as its name. Main thread only.
class Announcer : public QLabel {
 public:
  explicit Announcer(QWidget* window);
  ~Announcer() override;
  void announce(const std::string& text);
};

// Screen readers meet an announcer as a notification; once, before the first is made (see
// make_notice_bars_accessible, which installs the same factory).
bool is_announcer(const QObject* object);

}  // namespace veq::qt
