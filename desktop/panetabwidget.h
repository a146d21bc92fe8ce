#pragma once

#include <QTabWidget>

namespace gw {

// A QTabWidget that paints the Fusion style's pane frame as rectangles.
// Qt's raster engine spreads every fill of 96 lines or more over its thread
// pool and waits for it, and the style strokes the frame's sides as lines as
// tall as the pane: at the main window's first paint some fifty hand-offs
// between threads for a few thousand pixels, about 1.5 ms. The same pixels
// as rectangles of fewer lines stay on the painting thread. Other styles,
// shapes and scales are painted by QTabWidget.
class PaneTabWidget : public QTabWidget {
    Q_OBJECT

public:
    using QTabWidget::QTabWidget;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace gw
