#pragma once
// The gift-search link's hover colour: the pointer's position in the watched
// window's client area decides the link text's colour, checked every 50 ms
// while that can change and not at all otherwise. The checks run while the
// pointer is over the window (from its enter to its leave; a leave colours
// the link as for a pointer outside) and while a modal window is open over
// it (a blocked window hears of no enter or leave); one check runs when the
// window is shown and when a modal window opens or closes over it. All on the
// GUI thread, so the label is only touched where Qt allows it.

#include <QColor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <functional>

class QLabel;
class QWidget;
class QWindow;

namespace gw {

class HoverHighlight : public QObject {
    Q_OBJECT
public:
    using Rule = std::function<bool(QPoint clientPosition)>;

    HoverHighlight(Rule inside, QColor insideColour, QColor outsideColour, QObject *parent = nullptr);
    ~HoverHighlight() override;

    // The client area whose coordinates the rule reads, and the label it
    // colours; either may be gone (Reminder between its windows). The
    // client area's window is the one whose enter, leave and blocking count.
    void watch(QWidget *clientArea, QLabel *link);
    // Starts following the watched window (one check when it is visible);
    // stop ends every check.
    void start();
    void stop();
    bool isStarted() const { return started_; }
    // The 50 ms checks are running (pointer over the window, or a modal window open).
    bool isPolling() const { return timer_.isActive(); }

    // One decision, as each check makes it.
    void tick();

    // The cursor in the client area's coordinates; (-1, -1) outside it or
    // without a client area.
    static QPoint clientPosition(const QWidget *clientArea, QPoint globalCursor);

    // Tests replace the pointer.
    std::function<QPoint()> cursorPosition;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow(QWidget *window);
    void followHandle();
    void colour(bool inside);
    bool pointerOverWindow() const;

    Rule inside_;
    QColor insideColour_;
    QColor outsideColour_;
    QPointer<QWidget> clientArea_;
    QPointer<QLabel> link_;
    QPointer<QWidget> window_;
    QPointer<QWindow> handle_;
    QTimer timer_;
    bool started_ = false;
    bool blocked_ = false;
};

} // namespace gw
