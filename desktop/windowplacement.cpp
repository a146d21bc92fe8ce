#include "desktop/windowplacement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdint>

namespace gw {

namespace {

struct Span {
    std::int64_t left, top, right, bottom; // right and bottom exclusive
};

Span spanOf(const QRect &r)
{
    return {r.x(), r.y(), std::int64_t(r.x()) + r.width(), std::int64_t(r.y()) + r.height()};
}

bool overlaps(const Span &a, const Span &b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

int side(int stored, int desktop, int fallback)
{
    if (stored < 1)
        return fallback;
    if (stored > largestStoredSide)
        return std::max(1, desktop);
    return stored;
}

} // namespace

StoredGeometry windowOnScreen(const StoredGeometry &stored, const QList<QRect> &screens, const QRect &primary,
                              QSize fallback)
{
    QRect desktop;
    for (const QRect &screen : screens)
        desktop = desktop.united(screen);
    StoredGeometry placed = stored;
    placed.width = side(stored.width, desktop.width(), fallback.width());
    placed.height = side(stored.height, desktop.height(), fallback.height());

    const Span window{stored.x, stored.y, std::int64_t(stored.x) + placed.width,
                      std::int64_t(stored.y) + placed.height};
    const bool visible = std::any_of(screens.begin(), screens.end(), [&window](const QRect &screen) {
        return overlaps(window, spanOf(screen));
    });
    if (!visible) {
        placed.x = primary.x();
        placed.y = primary.y();
    }
    return placed;
}

StoredGeometry windowOnScreen(const StoredGeometry &stored, QSize fallback)
{
    QList<QRect> screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens << screen->geometry();
    const QScreen *primary = QGuiApplication::primaryScreen();
    return windowOnScreen(stored, screens, primary ? primary->availableGeometry() : QRect(), fallback);
}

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

} // namespace gw
