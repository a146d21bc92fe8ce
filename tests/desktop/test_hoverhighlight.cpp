// The hover colour of a gift link as the user sees it: coloured by the
// pointer's place while the pointer is over the window or a modal window is
// open over it, set for "outside" when the pointer leaves, and left alone
// while the pointer is elsewhere.
#include "desktop/hoverhighlight.h"

#include <QDialog>
#include <QEnterEvent>
#include <QLabel>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

const QColor green(50, 140, 50);
const QColor red(120, 40, 40);

struct Corner {
    QWidget window;
    QLabel *link = new QLabel(QStringLiteral("Search gifts"), &window);
    QPoint cursor{-5000, -5000}; // far outside
    gw::HoverHighlight hover{[](QPoint p) { return p.x() > 100; }, green, red};

    Corner()
    {
        window.resize(200, 100);
        window.move(50, 60);
        hover.cursorPosition = [this] { return cursor; };
    }
    QColor colour() const { return link->palette().color(QPalette::WindowText); }
    void pointAt(QPoint local) { cursor = window.mapToGlobal(local); }
    void enter()
    {
        QEnterEvent event{QPointF(), QPointF(), QPointF()};
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
    void leave()
    {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(window.windowHandle(), &event);
    }
};

} // namespace

class TestHoverHighlight : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneCheckWhenShown();
    void followsThePointerWhileOver();
    void leaveColoursAsOutside();
    void modalWindowOverIt();
    void stoppedLeavesTheColour();
};

void TestHoverHighlight::oneCheckWhenShown()
{
    Corner c;
    c.hover.watch(&c.window, c.link);
    c.hover.start();
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    QCOMPARE(c.colour(), red);

    // Shown again with the pointer already on the link.
    c.window.hide();
    c.pointAt(QPoint(150, 10));
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    QCOMPARE(c.colour(), green);
}

void TestHoverHighlight::followsThePointerWhileOver()
{
    Corner c;
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    c.hover.watch(&c.window, c.link);
    c.hover.start();
    QCOMPARE(c.colour(), red);
    QVERIFY(!c.hover.isPolling()); // nothing wakes the program while the pointer is elsewhere

    c.pointAt(QPoint(20, 10));
    c.enter();
    QCOMPARE(c.colour(), red);
    c.pointAt(QPoint(150, 10));
    QTRY_COMPARE(c.colour(), green);
    c.pointAt(QPoint(50, 50));
    QTRY_COMPARE(c.colour(), red);
}

void TestHoverHighlight::leaveColoursAsOutside()
{
    Corner c;
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    c.hover.watch(&c.window, c.link);
    c.hover.start();
    c.pointAt(QPoint(150, 10));
    c.enter();
    QCOMPARE(c.colour(), green);

    // The pointer left in one jump (the last position seen was on the link).
    c.leave();
    QCOMPARE(c.colour(), red);
    QVERIFY(!c.hover.isPolling());
    QTest::qWait(120);
    QCOMPARE(c.colour(), red);
}

void TestHoverHighlight::modalWindowOverIt()
{
    Corner c;
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    c.hover.watch(&c.window, c.link);
    c.hover.start();
    QCOMPARE(c.colour(), red);

    // A modal window opens with the pointer on the link: checked at once,
    // then followed although the blocked window hears of no enter or leave.
    c.pointAt(QPoint(150, 10));
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QVERIFY(QTest::qWaitForWindowExposed(&modal));
    QCOMPARE(c.colour(), green);
    c.pointAt(QPoint(10, 10));
    QTRY_COMPARE(c.colour(), red);
    c.pointAt(QPoint(150, 10));
    QTRY_COMPARE(c.colour(), green);

    // Closed with the pointer away from the window: one check, then quiet.
    c.cursor = QPoint(-5000, -5000);
    modal.hide();
    QTRY_COMPARE(c.colour(), red);
    QTRY_VERIFY(!c.hover.isPolling());
}

void TestHoverHighlight::stoppedLeavesTheColour()
{
    Corner c;
    c.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&c.window));
    c.hover.watch(&c.window, c.link);
    c.hover.start();
    c.pointAt(QPoint(150, 10));
    c.enter();
    QCOMPARE(c.colour(), green);
    c.hover.stop();
    c.pointAt(QPoint(10, 10));
    QTest::qWait(120);
    QCOMPARE(c.colour(), green);

    // Watching nothing colours nothing.
    c.hover.watch(nullptr, nullptr);
    c.hover.start();
    c.hover.tick();
}

QTEST_MAIN(TestHoverHighlight)
#include "test_hoverhighlight.moc"
