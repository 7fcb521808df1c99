#include "shell-linux/qt/notice_bar.h"

#include <QtGui/QShortcut>
#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <map>
#include <utility>

#include "shell-linux/qt/announcer.h"

namespace veq::qt {
namespace {

constexpr const char* CLOSE_NAME = "Yopish";
// Screen readers announce the bar by its name.
constexpr const char* BAR_NAME = "Ogohlantirish";
// The warning colours of the desktop's info bars, with text that keeps its contrast.
constexpr const char* BAR_STYLE =
    "QFrame#veq-notice { background: #fcf3cf; border-bottom: 1px solid #e0c872; }"
    " QLabel { color: #2e2a1a; }";

constexpr const char* OBJECT_NAME = "veq-notice";

// The bars alive now. The factory below is asked about every object Qt makes accessible, some
// still being made or ended, so it only compares their addresses with these.
std::map<const QObject*, NoticeBar*>& live_bars() {
  static std::map<const QObject*, NoticeBar*> bars;
  return bars;
}

// Screen readers meet the bar as an alert with its name, described by its text, which they read
// as it appears; not as a plain frame.
class AccessibleBar : public QAccessibleWidget {
 public:
  explicit AccessibleBar(NoticeBar* bar)
      : QAccessibleWidget(bar, QAccessible::AlertMessage, QString::fromUtf8(BAR_NAME)), bar_(bar) {}

  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Description) return bar_->text();
    return QAccessibleWidget::text(kind);
  }

 private:
  NoticeBar* bar_;
};

// The factory for the bars and the window's announcers.
QAccessibleInterface* accessible_bar(const QString&, QObject* object) {
  if (is_announcer(object)) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
  }
  const auto found = live_bars().find(object);
  if (found == live_bars().end()) return nullptr;
  return new AccessibleBar(found->second);
}

}  // namespace

void make_notice_bars_accessible() { QAccessible::installFactory(accessible_bar); }

NoticeBar::NoticeBar(QWidget* parent, QWidget* page)
    : QFrame(parent), text_(new QLabel(this)), action_(new QPushButton(this)), page_(page) {
  live_bars()[static_cast<QObject*>(this)] = this;
  setObjectName(OBJECT_NAME);
  setAccessibleName(QString::fromUtf8(BAR_NAME));
  setStyleSheet(QString::fromUtf8(BAR_STYLE));
  // The text wraps, so that text and buttons fit the narrowest window.
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  auto* close = new QToolButton(this);
  close_ = close;
  close->setText(QString::fromUtf8("✕"));
  close->setAccessibleName(QString::fromUtf8(CLOSE_NAME));
  close->setAutoRaise(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 6, 6, 6);
  row->addWidget(text_, 1);
  row->addWidget(action_);
  row->addWidget(close);
  QObject::connect(action_, &QPushButton::clicked, this, [this] { act(); });
  QObject::connect(close, &QToolButton::clicked, this, [this] { dismiss(); });
  // Escape on the bar closes it, as its close button does.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(escape, &QShortcut::activated, this, [this] { dismiss(); });
  hide();
}

NoticeBar::~NoticeBar() { live_bars().erase(static_cast<QObject*>(this)); }

void NoticeBar::show_notice(shell::Notice notice) {
  notice_ = std::move(notice);
  text_->setText(QString::fromStdString(notice_.text));
  action_->setText(QString::fromStdString(notice_.action_label));
  action_->setAccessibleName(QString::fromStdString(notice_.action_label));
  // A notice without an action has only its close button.
  action_->setVisible(!notice_.action_label.empty());
  // Hidden first, so that a notice in place of another appears to screen readers again.
  hide();
  show();
}

void NoticeBar::hide_notice() {
  // The focus does not stay on a bar that is gone: it goes back to the page.
  const bool had_focus = isAncestorOf(QApplication::focusWidget());
  hide();
  notice_ = {};
  if (had_focus && page_) page_->setFocus(Qt::OtherFocusReason);
}

QString NoticeBar::text() const { return text_->text(); }

void NoticeBar::focus_first() {
  if (!isVisible()) return;
  QWidget* first = action_->isVisible() ? static_cast<QWidget*>(action_) : close_;
  first->setFocus(Qt::ShortcutFocusReason);
}

bool NoticeBar::take_focus_from_page(bool forward) {
  if (!isVisible()) return false;
  QWidget* first = action_->isVisible() ? static_cast<QWidget*>(action_) : close_;
  (forward ? first : close_)->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

// Copies: the callback may replace the notice while it runs.
void NoticeBar::act() {
  if (auto action = notice_.on_action) action();
}

void NoticeBar::dismiss() {
  auto on_dismiss = std::move(notice_.on_dismiss);
  hide_notice();
  if (on_dismiss) on_dismiss();
}

}  // namespace veq::qt
