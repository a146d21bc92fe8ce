#pragma once
// The gift-search link's hover colour: every 50 ms the pointer's position in
// the watched window's client area decides the link text's colour. A timer
// on the GUI thread, so the label is only touched where Qt allows it.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;

namespace gw {

class HoverHighlight : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<bool(QPoint clientPosition)>;

    HoverHighlight(Rule inside, QColor insideColour, QColor outsideColour, QObject *parent = nullptr);

    // The client area whose coordinates the rule reads, and the label it
    // colours; either may be gone (Reminder between its windows).
    void watch(QWidget *clientArea, QLabel *link);
    void start();
    void stop();
    bool isRunning() const { return timer_.isActive(); }

    // One decision, as each tick makes it.
    void tick();

    // The cursor in the client area's coordinates; (-1, -1) outside it or
    // without a client area.
    static QPoint clientPosition(const QWidget *clientArea, QPoint globalCursor);

    // Tests replace the pointer.
    std::function<QPoint()> cursorPosition;

private:
    Rule inside_;
    QColor insideColour_;
    QColor outsideColour_;
    QPointer<QWidget> clientArea_;
    QPointer<QLabel> link_;
    QTimer timer_;
};

} // namespace gw
