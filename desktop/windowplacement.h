#pragma once
// Where windows go. A stored window geometry is brought on screen: the
// settings file may hold any number, and a window of 32767 x 32767 or one
// that is never mapped must not come of it.
//
// Windows placed "centred": the whole frame, title bar included, sits in the
// middle of the screen's work area. Before a window is first shown its frame
// is unknown; it is placed with the frame last seen in this program (none at
// first) and placed again as soon as the window manager tells the frame.

#include "platform/centring.h"

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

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

// A screen of the desktop: its whole area and its work area (less panels).
struct ScreenArea {
    QRect geometry;
    QRect available;
};

// A window is brought wholly into the work area of the screen it opens on
// (the one it overlaps most), frame included: one larger than it shrinks to
// it, one that sticks out moves in; one inside stays as it is.
StoredGeometry fitToWorkArea(const StoredGeometry &placed, const QList<ScreenArea> &screens, QMargins frame);

// The frame a window of this program is expected to get before it has one:
// the last one seen, else a title bar and borders as most window managers draw.
QMargins expectedFrame();

// Both rules against the screens of the running application.
StoredGeometry windowOnScreen(const StoredGeometry &stored, QSize fallback);

// Frame centring, shared with the checker.
using platform::centredFramePosition;
using platform::centreOnScreen;

} // namespace gw
