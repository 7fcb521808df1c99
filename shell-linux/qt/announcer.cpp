#include "shell-linux/qt/announcer.h"

#include <set>

namespace veq::qt {
namespace {

// The announcers alive now. Qt's accessibility factory is asked about objects still being made
// or ended, so it only compares their addresses with these.
std::set<const QObject*>& live_announcers() {
  static std::set<const QObject*> announcers;
  return announcers;
}

}  // namespace

bool is_announcer(const QObject* object) { return live_announcers().contains(object); }

Announcer::Announcer(QWidget* window) : QLabel(window) {
  live_announcers().insert(static_cast<QObject*>(this));
  setTextFormat(Qt::PlainText);
  setGeometry(0, 0, 0, 0);
  hide();
}

Announcer::~Announcer() { live_announcers().erase(static_cast<QObject*>(this)); }

void Announcer::announce(const std::string& text) {
  // Hidden first, so the same message said twice appears twice.
  hide();
  setAccessibleName(QString::fromStdString(text));
  show();
  raise();
}

}  // namespace veq::qt
