#include "desktop/windowplacement.h"

#include <QGuiApplication>
#include <QScreen>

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

} // namespace gw
