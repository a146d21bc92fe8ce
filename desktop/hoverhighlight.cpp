#include "desktop/hoverhighlight.h"

#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QWidget>
#include <QWindow>

namespace gw {

HoverHighlight::HoverHighlight(Rule inside, QColor insideColour, QColor outsideColour, QObject *parent)
    : QObject(parent), cursorPosition([] { return QCursor::pos(); }), inside_(std::move(inside)),
      insideColour_(insideColour), outsideColour_(outsideColour)
{
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &HoverHighlight::tick);
}

HoverHighlight::~HoverHighlight() = default;

void HoverHighlight::watch(QWidget *clientArea, QLabel *link)
{
    clientArea_ = clientArea;
    link_ = link;
    follow(clientArea ? clientArea->window() : nullptr);
}

void HoverHighlight::follow(QWidget *window)
{
    if (window_ == window)
        return;
    if (window_)
        window_->removeEventFilter(this);
    if (handle_)
        handle_->removeEventFilter(this);
    handle_ = nullptr;
    timer_.stop();
    window_ = window;
    blocked_ = false;
    if (!window_)
        return;
    window_->installEventFilter(this);
    followHandle();
    if (started_ && window_->isVisible()) {
        tick();
        if (pointerOverWindow())
            timer_.start();
    }
}

// Enter, leave and blocking reach the native window before any widget (and
// before the filters a frozen window puts on its widgets).
void HoverHighlight::followHandle()
{
    QWindow *handle = window_ ? window_->windowHandle() : nullptr;
    if (handle == handle_)
        return;
    if (handle_)
        handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_)
        handle_->installEventFilter(this);
}

void HoverHighlight::start()
{
    started_ = true;
    if (window_ && window_->isVisible()) {
        tick();
        if (blocked_ || pointerOverWindow())
            timer_.start();
    }
}

void HoverHighlight::stop()
{
    started_ = false;
    timer_.stop();
}

bool HoverHighlight::pointerOverWindow() const
{
    return window_ && window_->frameGeometry().contains(cursorPosition());
}

bool HoverHighlight::eventFilter(QObject *watched, QEvent *event)
{
    if (!started_ || !window_)
        return false;
    if (watched == window_.data()) {
        switch (event->type()) {
        case QEvent::Show:
            followHandle();
            tick();
            break;
        case QEvent::Hide:
            timer_.stop();
            break;
        case QEvent::WinIdChange:
            followHandle();
            break;
        default:
            break;
        }
        return false;
    }
    if (watched != handle_.data())
        return false;
    switch (event->type()) {
    case QEvent::Enter:
        if (!timer_.isActive())
            timer_.start();
        tick();
        break;
    case QEvent::Leave:
        // The pointer has left: coloured as for a pointer outside the client area.
        if (!blocked_) {
            timer_.stop();
            if (link_)
                colour(inside_(QPoint(-1, -1)));
        }
        break;
    case QEvent::WindowBlocked:
        blocked_ = true;
        tick();
        timer_.start();
        break;
    case QEvent::WindowUnblocked:
        blocked_ = false;
        tick();
        if (!pointerOverWindow())
            timer_.stop();
        break;
    default:
        break;
    }
    return false;
}

QPoint HoverHighlight::clientPosition(const QWidget *clientArea, QPoint globalCursor)
{
    if (!clientArea)
        return {-1, -1};
    const QPoint local = clientArea->mapFromGlobal(globalCursor);
    if (!clientArea->rect().contains(local))
        return {-1, -1};
    return local;
}

void HoverHighlight::tick()
{
    if (!link_)
        return;
    colour(inside_(clientPosition(clientArea_, cursorPosition())));
}

void HoverHighlight::colour(bool inside)
{
    if (!link_)
        return;
    const QColor colour = inside ? insideColour_ : outsideColour_;
    QPalette palette = link_->palette();
    if (palette.color(QPalette::WindowText) == colour && link_->testAttribute(Qt::WA_SetPalette))
        return;
    palette.setColor(QPalette::WindowText, colour);
    link_->setPalette(palette);
}

} // namespace gw
