// Stored window geometries brought on screen, for one and for two screens.
#include "desktop/windowplacement.h"

#include <QTest>

#include <climits>

using gw::StoredGeometry;

Q_DECLARE_METATYPE(StoredGeometry)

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

QTEST_APPLESS_MAIN(TestWindowPlacement)
#include "test_windowplacement.moc"
