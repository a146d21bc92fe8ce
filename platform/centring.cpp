#include "platform/centring.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace gw::platform {

namespace {

// The frame the window manager last gave a window of this program.
QMargins lastFrame;

QMargins frameOf(const QWidget *window)
{
    const QWindow *handle = window->windowHandle();
    return handle && window->isVisible() ? handle->frameMargins() : QMargins();
}

// Places the window again once its frame is known, then goes; it gives up
// after a while when no frame ever comes (no window manager).
class FrameWatch final : public QObject {
public:
    FrameWatch(QWidget *window, QRect available, QMargins used)
        : QObject(window), window_(window), available_(available), used_(used)
    {
        window->installEventFilter(this);
        QTimer::singleShot(3000, this, [this] { deleteLater(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != window_.data())
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
        case QEvent::Paint:
            check();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void check()
    {
        const QMargins frame = frameOf(window_);
        if (frame.isNull())
            return;
        lastFrame = frame;
        window_->removeEventFilter(this);
        if (frame != used_)
            window_->move(centredFramePosition(available_, window_->size(), frame));
        deleteLater();
    }

    QPointer<QWidget> window_;
    QRect available_;
    QMargins used_;
};

} // namespace

QPoint centredFramePosition(const QRect &available, QSize innerSize, QMargins frame)
{
    const QSize outer = innerSize.grownBy(frame);
    return available.center() - QPoint(outer.width() / 2, outer.height() / 2);
}

void centreOnScreen(QWidget *window, const QScreen *screen)
{
    if (!window)
        return;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QMargins frame = frameOf(window);
    if (frame.isNull())
        frame = lastFrame;
    window->move(centredFramePosition(available, window->size(), frame));
    if (frameOf(window).isNull())
        new FrameWatch(window, available, frame);
}

QMargins lastSeenFrame()
{
    return lastFrame;
}

bool windowPositionsKnown()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace gw::platform
