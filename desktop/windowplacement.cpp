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

StoredGeometry fitToWorkArea(const StoredGeometry &placed, const QList<ScreenArea> &screens, QMargins frame)
{
    // x and y are the frame's outer edge; width and height the inside.
    const Span outer{placed.x, placed.y, std::int64_t(placed.x) + frame.left() + placed.width + frame.right(),
                     std::int64_t(placed.y) + frame.top() + placed.height + frame.bottom()};
    const ScreenArea *home = nullptr;
    std::int64_t most = 0;
    for (const ScreenArea &screen : screens) {
        const Span s = spanOf(screen.geometry);
        const std::int64_t w = std::min(outer.right, s.right) - std::max(outer.left, s.left);
        const std::int64_t h = std::min(outer.bottom, s.bottom) - std::max(outer.top, s.top);
        if (w > 0 && h > 0 && w * h > most) {
            most = w * h;
            home = &screen;
        }
    }
    if (!home || home->available.isEmpty())
        return placed;

    // One axis: a side longer than the work area allows shrinks to it, and the
    // window moves where all of it is inside.
    const auto fit = [](int &start, int &length, int areaStart, int areaLength, int frameSides) {
        length = std::min(length, std::max(1, areaLength - frameSides));
        start =
            std::clamp(start, areaStart, std::max(areaStart, areaStart + areaLength - frameSides - length));
    };
    StoredGeometry fitted = placed;
    const QRect &area = home->available;
    fit(fitted.x, fitted.width, area.x(), area.width(), frame.left() + frame.right());
    fit(fitted.y, fitted.height, area.y(), area.height(), frame.top() + frame.bottom());
    return fitted;
}

QMargins expectedFrame()
{
    const QMargins seen = platform::lastSeenFrame();
    return seen.isNull() ? QMargins(4, 32, 4, 8) : seen;
}

StoredGeometry windowOnScreen(const StoredGeometry &stored, QSize fallback)
{
    QList<QRect> geometries;
    QList<ScreenArea> screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        geometries << screen->geometry();
        screens << ScreenArea{screen->geometry(), screen->availableGeometry()};
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    const StoredGeometry placed =
        windowOnScreen(stored, geometries, primary ? primary->availableGeometry() : QRect(), fallback);
    return fitToWorkArea(placed, screens, expectedFrame());
}

} // namespace gw
