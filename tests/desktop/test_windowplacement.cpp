// Stored window geometries brought on screen, for one and for two screens,
// and fitted to the work area of scaled and small screens.
#include "desktop/windowplacement.h"

#include <QTest>

#include <climits>

using gw::StoredGeometry;

Q_DECLARE_METATYPE(StoredGeometry)
Q_DECLARE_METATYPE(gw::ScreenArea)

namespace QTest {
template <> char *toString(const StoredGeometry &g)
{
    const QByteArray text = QByteArray::number(g.x) + "," + QByteArray::number(g.y) + " " +
                            QByteArray::number(g.width) + "x" + QByteArray::number(g.height);
    return qstrdup(text.constData());
}
} // namespace QTest

class TestWindowPlacement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onScreen_data();
    void onScreen();
    void fitsTheWorkArea_data();
    void fitsTheWorkArea();
};

void TestWindowPlacement::onScreen_data()
{
    QTest::addColumn<QList<QRect>>("screens"); // the first is the primary one
    QTest::addColumn<StoredGeometry>("stored");
    QTest::addColumn<StoredGeometry>("placed");

    const QList<QRect> one{{0, 0, 1920, 1080}};
    const QList<QRect> two{{0, 0, 1920, 1080}, {1920, -200, 1280, 1024}};
    QTest::newRow("as stored") << one << StoredGeometry{100, 50, 900, 660}
                               << StoredGeometry{100, 50, 900, 660};
    QTest::newRow("larger than the screen, up to 16384")
        << one << StoredGeometry{0, 0, 16384, 16384} << StoredGeometry{0, 0, 16384, 16384};
    QTest::newRow("32-bit maximum sizes")
        << one << StoredGeometry{10, 10, INT_MAX, INT_MAX} << StoredGeometry{10, 10, 1920, 1080};
    QTest::newRow("16385 wide") << one << StoredGeometry{10, 10, 16385, 700}
                                << StoredGeometry{10, 10, 1920, 700};
    QTest::newRow("virtual desktop of two screens")
        << two << StoredGeometry{10, 10, 20000, 20000} << StoredGeometry{10, 10, 3200, 1280};
    QTest::newRow("no width (0, \"-\" or NONE)")
        << one << StoredGeometry{10, 10, 0, 700} << StoredGeometry{10, 10, 900, 700};
    QTest::newRow("no height") << one << StoredGeometry{10, 10, 800, 0} << StoredGeometry{10, 10, 800, 660};
    QTest::newRow("negative sizes") << one << StoredGeometry{10, 10, INT_MIN, -5}
                                    << StoredGeometry{10, 10, 900, 660};
    QTest::newRow("partly off the left edge")
        << one << StoredGeometry{-800, 20, 900, 660} << StoredGeometry{-800, 20, 900, 660};
    QTest::newRow("wholly off the left edge")
        << one << StoredGeometry{-900, 20, 900, 660} << StoredGeometry{0, 0, 900, 660};
    QTest::newRow("below every screen")
        << one << StoredGeometry{100, 1080, 900, 660} << StoredGeometry{0, 0, 900, 660};
    QTest::newRow("top at the 32-bit maximum")
        << one << StoredGeometry{100, INT_MAX, 900, 660} << StoredGeometry{0, 0, 900, 660};
    QTest::newRow("32-bit extremes everywhere")
        << one << StoredGeometry{INT_MIN, INT_MAX, INT_MAX, INT_MIN} << StoredGeometry{0, 0, 1920, 660};
    QTest::newRow("minimised position")
        << one << StoredGeometry{-32000, -32000, 900, 660} << StoredGeometry{0, 0, 900, 660};
    QTest::newRow("on the second screen")
        << two << StoredGeometry{2000, -150, 900, 660} << StoredGeometry{2000, -150, 900, 660};
    QTest::newRow("above the first, beside the second")
        << two << StoredGeometry{100, -900, 900, 660} << StoredGeometry{0, 0, 900, 660};
}

void TestWindowPlacement::onScreen()
{
    QFETCH(QList<QRect>, screens);
    QFETCH(StoredGeometry, stored);
    QTEST(gw::windowOnScreen(stored, screens, screens.first(), QSize(900, 660)), "placed");
}

void TestWindowPlacement::fitsTheWorkArea_data()
{
    QTest::addColumn<QList<gw::ScreenArea>>("screens");
    QTest::addColumn<StoredGeometry>("placed");
    QTest::addColumn<StoredGeometry>("fitted");

    const QList<gw::ScreenArea> fullHd{{{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}};
    // 1366 x 768 at a scale of 1.25, with a 27-pixel panel at the top.
    const QList<gw::ScreenArea> laptop{{{0, 0, 1093, 614}, {0, 27, 1093, 587}}};
    // 1920 x 1080 at 1.5: 1280 x 720.
    const QList<gw::ScreenArea> scaled{{{0, 0, 1280, 720}, {0, 0, 1280, 720}}};
    const QList<gw::ScreenArea> scaledWithPanel{{{0, 0, 1280, 720}, {0, 32, 1280, 688}}};
    const QList<gw::ScreenArea> two{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}},
                                    {{1920, 0, 1093, 614}, {1920, 0, 1093, 614}}};
    QTest::newRow("fits: as it is") << fullHd << StoredGeometry{100, 50, 900, 660}
                                    << StoredGeometry{100, 50, 900, 660};
    QTest::newRow("fits exactly") << fullHd << StoredGeometry{0, 0, 1912, 1040}
                                  << StoredGeometry{0, 0, 1912, 1040};
    QTest::newRow("partly off the left edge: moved in")
        << fullHd << StoredGeometry{-800, 20, 900, 660} << StoredGeometry{0, 20, 900, 660};
    QTest::newRow("sticking out at the bottom right: moved in")
        << fullHd << StoredGeometry{1500, 900, 900, 660} << StoredGeometry{1012, 380, 900, 660};
    QTest::newRow("design size on a scaled laptop: shorter, below the panel")
        << laptop << StoredGeometry{40, 40, 900, 660} << StoredGeometry{40, 27, 900, 547};
    QTest::newRow("design size at 1.5: moved up")
        << scaled << StoredGeometry{40, 40, 900, 660} << StoredGeometry{40, 20, 900, 660};
    QTest::newRow("design size at 1.5 under a panel")
        << scaledWithPanel << StoredGeometry{40, 40, 900, 660} << StoredGeometry{40, 32, 900, 648};
    QTest::newRow("16384 square") << fullHd << StoredGeometry{0, 0, 16384, 16384}
                                  << StoredGeometry{0, 0, 1912, 1040};
    QTest::newRow("too wide, far right")
        << laptop << StoredGeometry{900, 30, 1500, 500} << StoredGeometry{0, 30, 1085, 500};
    QTest::newRow("the screen it overlaps most")
        << two << StoredGeometry{1900, 10, 900, 660} << StoredGeometry{1920, 0, 900, 574};
    QTest::newRow("a work area smaller than the frame")
        << QList<gw::ScreenArea>{{{0, 0, 30, 30}, {0, 0, 30, 30}}} << StoredGeometry{0, 0, 900, 660}
        << StoredGeometry{0, 0, 22, 1};
}

void TestWindowPlacement::fitsTheWorkArea()
{
    QFETCH(QList<gw::ScreenArea>, screens);
    QFETCH(StoredGeometry, placed);
    QTEST(gw::fitToWorkArea(placed, screens, QMargins(4, 32, 4, 8)), "fitted");
}

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "test_windowplacement.moc"
