#include "desktop/panetabwidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>

#include <algorithm>

namespace gw {

namespace {

// Fewer lines than one fill of Qt's raster engine spreads over its pool.
constexpr int linesPerFill = 90;

// `color` over the part of `rect` inside `region`, in pieces that Qt fills
// on this thread: inside one rectangle of the clip an opaque colour is a
// plain fill, and no piece is tall enough to go to the pool.
void fillInside(QPainter &painter, const QRegion &region, const QRect &rect, const QColor &color)
{
    for (const QRect &clip : region) {
        const QRect part = clip & rect;
        for (int top = part.top(); top <= part.bottom(); top += linesPerFill)
            painter.fillRect(
                QRect(part.left(), top, part.width(), std::min(linesPerFill, part.bottom() - top + 1)),
                color);
    }
}

// The Fusion style's colours for the pane (QFusionStyle's button, tab frame,
// outline and inner contrast line colours).
QColor paneColor(const QPalette &palette)
{
    QColor button = palette.button().color();
    const int gray = qGray(button.rgb());
    button = button.lighter(100 + std::max(1, (180 - gray) / 6));
    button.setHsv(button.hue(), static_cast<int>(button.saturation() * 0.75), button.value());
    return button.lighter(104);
}

bool paintsFusionFrame(const QWidget &widget, const QStyleOptionTabWidgetFrame &option)
{
    const QPalette &palette = option.palette;
    return widget.style()->name() == QLatin1String("fusion") && option.shape == QTabBar::RoundedNorth &&
           palette.window().style() != Qt::TexturePattern && palette.button().style() != Qt::TexturePattern &&
           widget.devicePixelRatioF() == 1.0;
}

} // namespace

void PaneTabWidget::paintEvent(QPaintEvent *event)
{
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    if (documentMode() || !paintsFusionFrame(*this, option)) {
        QTabWidget::paintEvent(event);
        return;
    }
    // Where QTabWidget's layout puts the pane.
    const QRect pane = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    const QRegion &region = event->region();
    const int x = pane.x();
    const int y = pane.y();
    const int w = pane.width();
    const int h = pane.height();
    QPainter painter(this);
    fillInside(painter, region, pane.adjusted(0, 0, -1, -1), paneColor(option.palette));
    // A shadow below, the outline, and the light line inside it.
    fillInside(painter, region, QRect(x, pane.bottom(), w, 1), QColor(0, 0, 0, 15));
    const QColor outline = option.palette.window().color().darker(140);
    fillInside(painter, region, QRect(x, y, w, 1), outline);
    fillInside(painter, region, QRect(x, y + h - 2, w, 1), outline);
    fillInside(painter, region, QRect(x, y + 1, 1, h - 3), outline);
    fillInside(painter, region, QRect(x + w - 1, y + 1, 1, h - 3), outline);
    const QColor inner(255, 255, 255, 30);
    fillInside(painter, region, QRect(x + 1, y + 1, w - 2, 1), inner);
    fillInside(painter, region, QRect(x + 1, y + h - 3, w - 2, 1), inner);
    fillInside(painter, region, QRect(x + 1, y + 2, 1, h - 5), inner);
    fillInside(painter, region, QRect(x + w - 2, y + 2, 1, h - 5), inner);
}

} // namespace gw
