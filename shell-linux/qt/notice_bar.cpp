#include "shell-linux/qt/notice_bar.h"

#include <QtWidgets/QAccessibleWidget>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <utility>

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

// Screen readers meet the bar as a notification with its name, as the desktop's info bars are
// announced, not as a plain frame.
QAccessibleInterface* accessible_bar(const QString&, QObject* object) {
  if (!object || !object->isWidgetType() || object->objectName() != OBJECT_NAME) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification,
                               QString::fromUtf8(BAR_NAME));
}

}  // namespace

void make_notice_bars_accessible() { QAccessible::installFactory(accessible_bar); }

NoticeBar::NoticeBar(QWidget* parent)
    : QFrame(parent), text_(new QLabel(this)), action_(new QPushButton(this)) {
  setObjectName(OBJECT_NAME);
  setAccessibleName(QString::fromUtf8(BAR_NAME));
  setStyleSheet(QString::fromUtf8(BAR_STYLE));
  // The text wraps, so that text and buttons fit the narrowest window.
  text_->setWordWrap(true);
  text_->setTextFormat(Qt::PlainText);
  auto* close = new QToolButton(this);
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
  hide();
}

void NoticeBar::show_notice(shell::Notice notice) {
  notice_ = std::move(notice);
  text_->setText(QString::fromStdString(notice_.text));
  action_->setText(QString::fromStdString(notice_.action_label));
  action_->setAccessibleName(QString::fromStdString(notice_.action_label));
  show();
}

void NoticeBar::hide_notice() {
  hide();
  notice_ = {};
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
