#include "gladwick/datespinner.h"

#include "desktop/digits.h"
#include "gladwick/datecleaning.h"

#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>

namespace gw {

namespace {

constexpr int arrowWidth = 9;

QToolButton *makeArrow(Qt::ArrowType type, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(type);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setCursor(Qt::ArrowCursor);
    button->setIconSize(QSize(5, 5));
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
    return button;
}

} // namespace

DateSpinner::DateSpinner(int minimum, int maximum, QWidget *parent)
    : QLineEdit(parent), minimum_(minimum), maximum_(maximum)
{
    up_ = makeArrow(Qt::UpArrow, QStringLiteral("up"), this);
    down_ = makeArrow(Qt::DownArrow, QStringLiteral("down"), this);
    setTextMargins(0, 0, arrowWidth - 1, 0);
    connect(up_, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(down_, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void DateSpinner::stepBy(int steps)
{
    const long long current = std::clamp<long long>(digitsValue(stripNonDigits(text())), minimum_, maximum_);
    const long long next = std::clamp<long long>(current + steps, minimum_, maximum_);
    setText(QString::number(next));
    Q_EMIT stepped();
}

void DateSpinner::resizeEvent(QResizeEvent *event)
{
    QLineEdit::resizeEvent(event);
    const int x = width() - arrowWidth - 1;
    const int upper = (height() - 2) / 2;
    up_->setGeometry(x, 1, arrowWidth, upper);
    down_->setGeometry(x, 1 + upper, arrowWidth, height() - 2 - upper);
}

void DateSpinner::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        stepBy(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace gw
