#include "desktop/hoverhighlight.h"

#include <QCursor>
#include <QLabel>
#include <QWidget>

namespace gw {

HoverHighlight::HoverHighlight(Rule inside, QColor insideColour, QColor outsideColour, QObject *parent)
    : QObject(parent), cursorPosition([] { return QCursor::pos(); }), inside_(std::move(inside)),
      insideColour_(insideColour), outsideColour_(outsideColour)
{
    timer_.setInterval(50);
    connect(&timer_, &QTimer::timeout, this, &HoverHighlight::tick);
}

void HoverHighlight::watch(QWidget *clientArea, QLabel *link)
{
    clientArea_ = clientArea;
    link_ = link;
}

void HoverHighlight::start()
{
    timer_.start();
}

void HoverHighlight::stop()
{
    timer_.stop();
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
    const QPoint pos = clientPosition(clientArea_, cursorPosition());
    const QColor colour = inside_(pos) ? insideColour_ : outsideColour_;
    QPalette palette = link_->palette();
    if (palette.color(QPalette::WindowText) == colour && link_->testAttribute(Qt::WA_SetPalette))
        return;
    palette.setColor(QPalette::WindowText, colour);
    link_->setPalette(palette);
}

} // namespace gw
