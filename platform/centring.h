#pragma once
// Windows placed "centred": the whole frame, title bar included, sits in the
// middle of the screen's work area. Before a window is first shown its frame
// is unknown; it is placed with the frame last seen in this program (none at
// first) and placed again as soon as the window manager tells the frame.

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace gw::platform {

// The outer top-left that centres a frame of inner size plus frame margins.
QPoint centredFramePosition(const QRect &available, QSize innerSize, QMargins frame);

// Centres the window's frame on the screen's work area (the primary screen
// when none is given), now and again once its frame is known.
void centreOnScreen(QWidget *window, const QScreen *screen = nullptr);

// The frame the window manager last gave a window of this program; none
// before the first.
QMargins lastSeenFrame();

// False where a window cannot know where it stands (a Wayland client): its
// position is then not worth storing.
bool windowPositionsKnown();

} // namespace gw::platform
