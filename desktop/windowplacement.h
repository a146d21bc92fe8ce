#pragma once
// Bringing a stored window geometry on screen: the settings file may hold any
// number, and a window of 32767 x 32767 or one that is never mapped must not
// come of it.

#include <QList>
#include <QRect>

namespace gw {

struct StoredGeometry {
    int x = 0; // outer left and top edge
    int y = 0;
    int width = 0; // inner size
    int height = 0;
    bool operator==(const StoredGeometry &) const = default;
};

// The largest size taken as it is; larger ones shrink to the virtual desktop.
inline constexpr int largestStoredSide = 16384;

// A width or height above largestStoredSide becomes the virtual desktop's (the
// bounding box of the screens), one below 1 the fallback's; a window that would
// lie wholly off every screen moves to the primary screen's top left corner.
// Computed without overflow for any int.
StoredGeometry windowOnScreen(const StoredGeometry &stored, const QList<QRect> &screens, const QRect &primary,
                              QSize fallback);

// The same against the screens of the running application.
StoredGeometry windowOnScreen(const StoredGeometry &stored, QSize fallback);

} // namespace gw
