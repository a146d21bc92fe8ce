// The Fusion pane frame painted as rectangles is the frame QTabWidget paints.
#include "desktop/panetabwidget.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

class TestPaneTabWidget : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paintsWhatQTabWidgetPaints_data();
    void paintsWhatQTabWidgetPaints();
};

namespace {

// Tabs with an opaque page, as in a window: the frame is painted around it.
void fill(QTabWidget &tabs, QSize size, const QPalette &palette, QStyle *style)
{
    tabs.setStyle(style);
    tabs.setPalette(palette);
    for (const char *title : {"All", "Jan", "Feb"}) {
        auto *page = new QLabel(QString::fromLatin1(title));
        page->setAutoFillBackground(true);
        tabs.addTab(page, QString::fromLatin1(title));
    }
    tabs.resize(size);
    tabs.ensurePolished();
    tabs.setAttribute(Qt::WA_DontShowOnScreen);
    tabs.show();
}

QImage painted(QWidget &widget, const QRegion &region)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    widget.render(&image, QPoint(), region);
    return image;
}

} // namespace

void TestPaneTabWidget::paintsWhatQTabWidgetPaints_data()
{
    QTest::addColumn<QString>("styleName");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<QRegion>("region"); // empty: all of it

    const std::unique_ptr<QStyle> fusionStyle(QStyleFactory::create(QStringLiteral("fusion")));
    const QPalette fusion = fusionStyle->standardPalette();
    QPalette coloured = fusion;
    coloured.setColor(QPalette::Window, QColor(255, 140, 0));
    coloured.setColor(QPalette::Button, QColor(40, 90, 200));
    QTest::newRow("window size") << "fusion" << QSize(661, 508) << fusion << QRegion();
    QTest::newRow("small") << "fusion" << QSize(120, 60) << fusion << QRegion();
    QTest::newRow("taller than a fill") << "fusion" << QSize(300, 900) << coloured << QRegion();
    QTest::newRow("part of it") << "fusion" << QSize(661, 508) << coloured
                                << (QRegion(0, 0, 661, 40) + QRegion(0, 200, 20, 300));
    QTest::newRow("another style") << "windows" << QSize(400, 300) << fusion << QRegion();
}

void TestPaneTabWidget::paintsWhatQTabWidgetPaints()
{
    QFETCH(QString, styleName);
    QFETCH(QSize, size);
    QFETCH(QPalette, palette);
    QFETCH(QRegion, region);
    const std::unique_ptr<QStyle> style(QStyleFactory::create(styleName));
    QVERIFY(style);
    QTabWidget plain;
    gw::PaneTabWidget pane;
    fill(plain, size, palette, style.get());
    fill(pane, size, palette, style.get());
    QCOMPARE(painted(pane, region), painted(plain, region));
}

QTEST_MAIN(TestPaneTabWidget)
#include "test_panetabwidget.moc"
