#include "shell-linux/qt/page_focus.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWebEngineCore/QWebEngineScript>
#include <QtWidgets/QApplication>

#include "shell-linux/gio/page_refocus_script.h"

namespace veq::qt {
namespace {

// The widget that takes a view's keyboard focus for it, when `object` is one.
QWidget* view_focus_widget(QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  auto* view = qobject_cast<QWebEngineView*>(widget->parentWidget());
  return view && view->focusProxy() == widget ? widget : nullptr;
}

// How often a view was given a Tab to go round into its page since the person's last key.
constexpr const char* LED_ROUNDS = "veq-focus-led-rounds";
constexpr int MAX_ROUNDS_PER_KEY = 3;

void report(QAccessibleEvent* event);

// Every accessibility event passes here on its way to the platform's bridge.
void pass_on(QAccessibleEvent* event) {
  if (event->type() == QAccessible::Focus && event->child() < 0 &&
      view_focus_widget(event->object())) {
    return;
  }
  report(event);
}

void report(QAccessibleEvent* event) {
  QAccessible::installUpdateHandler(nullptr);
  QAccessible::updateAccessibility(event);
  QAccessible::installUpdateHandler(pass_on);
}

class PageFocus : public QObject {
 public:
  explicit PageFocus(QWebEngineView& view) : QObject(&view), view_(view) {
    QObject::connect(&view, &QWebEngineView::loadStarted, this, [this] { loading_ = true; });
    QObject::connect(&view, &QWebEngineView::loadFinished, this, [this] {
      loading_ = false;
      if (!waiting_) return;
      waiting_ = false;
      if (has_focus()) refocus();
    });
    // The view's focus widget is made anew with each renderer: the application's events are
    // watched for whichever it is now.
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && event->spontaneous()) {
      view_.setProperty(LED_ROUNDS, 0);
    }
    if (event->type() != QEvent::FocusIn || watched != view_.focusProxy()) return false;
    // A click or Tab puts the focus where the person asked, in the page itself.
    const auto reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
        reason == Qt::BacktabFocusReason) {
      return false;
    }
    if (loading_) {
      waiting_ = true;
    } else {
      refocus();
    }
    return false;
  }

 private:
  bool has_focus() const {
    QWidget* focus = view_.focusProxy();
    return focus && focus->hasFocus();
  }

  void refocus() {
    QPointer<PageFocus> self(this);
    view_.page()->runJavaScript(QString::fromUtf8(gio::REFOCUS_SCRIPT),
                                QWebEngineScript::ApplicationWorld, [self](const QVariant& held) {
                                  if (!self || held.toBool() || !self->has_focus()) return;
                                  // A page with nothing to focus: the focus is on the view.
                                  QAccessibleEvent focus(self->view_.focusProxy(),
                                                         QAccessible::Focus);
                                  report(&focus);
                                });
  }

  QWebEngineView& view_;
  // The window's first page is on its way as the window opens.
  bool loading_ = true;
  bool waiting_ = false;
};

}  // namespace

void lead_focus_into_page(QWebEngineView& view) { new PageFocus(view); }

void lead_focus_round(QWebEngineView& view, bool next) {
  QWidget* focus = view.focusProxy();
  if (!focus || !focus->hasFocus()) return;
  // A few times per key: the page may hand back a Tab that came while it was still handing the
  // focus on, and a page with no control hands back every one.
  const int rounds = view.property(LED_ROUNDS).toInt();
  if (rounds >= MAX_ROUNDS_PER_KEY) return;
  view.setProperty(LED_ROUNDS, rounds + 1);
  // The page takes its Tab once the hand-over has ended.
  const Qt::Key key = next ? Qt::Key_Tab : Qt::Key_Backtab;
  const Qt::KeyboardModifiers modifiers = next ? Qt::NoModifier : Qt::ShiftModifier;
  QPointer<QWidget> target(focus);
  QMetaObject::invokeMethod(
      focus,
      [target, key, modifiers] {
        if (!target || !target->hasFocus()) return;
        for (const auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
          QKeyEvent event(type, key, modifiers);
          QCoreApplication::sendEvent(target, &event);
        }
      },
      Qt::QueuedConnection);
}

void keep_view_focus_unreported() { QAccessible::installUpdateHandler(pass_on); }

}  // namespace veq::qt
