/*
 * Gives the application object an accessible node that lists, after Qt's own top-level windows,
 * the popup now shown, so a screen reader walking down from the application reaches an open
 * context menu. The factory answers only for the application instance and returns null for any
 * other object.
 */
#include "shell-linux/qt/application_accessible.h"

#include <QtGui/QAccessibleObject>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace veq::qt {
namespace {

// The application's windows first, then the popup on show, when there is one.
class AccessibleApplication : public QAccessibleApplication {
 public:
  int childCount() const override { return windows() + (popup() ? 1 : 0); }

  QAccessibleInterface* child(int index) const override {
    if (index < windows()) return QAccessibleApplication::child(index);
    QWidget* shown = popup();
    // With two windows and a popup, index 2 is the popup; a higher index, or 2 with no popup,
    // gives null.
    return shown && index == windows() ? QAccessible::queryAccessibleInterface(shown) : nullptr;
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    QWidget* shown = popup();
    if (shown && child && child->object() == shown) return windows();
    return QAccessibleApplication::indexOfChild(child);
  }

 private:
  int windows() const { return QAccessibleApplication::childCount(); }
  static QWidget* popup() { return QApplication::activePopupWidget(); }
};

QAccessibleInterface* accessible_application(const QString&, QObject* object) {
  return object == QCoreApplication::instance() ? new AccessibleApplication : nullptr;
}

}  // namespace

void list_popups_as_application_children() { QAccessible::installFactory(accessible_application); }

}  // namespace veq::qt
