// A face that fontconfig resolves ahead of time is the face Qt would pick.
#include "desktop/fonts.h"

#include <QFontInfo>
#include <QTest>

class TestFonts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolvedFaceIsQtsChoice_data();
    void resolvedFaceIsQtsChoice();
};

void TestFonts::resolvedFaceIsQtsChoice_data()
{
    QTest::addColumn<QString>("face");
    QTest::newRow("a metric alias") << "Arial";
    QTest::newRow("a monospaced alias") << "Courier New";
    QTest::newRow("installed under its name") << "DejaVu Sans";
    QTest::newRow("a generic name") << "Sans Serif";
    QTest::newRow("nothing by that name") << "No Such Face Anywhere";
}

void TestFonts::resolvedFaceIsQtsChoice()
{
    QFETCH(QString, face);
    const std::optional<QFont> asked = gw::createFont(face, 11, true, true);
    QVERIFY(asked);
    gw::resolveFontFaces({face});
    const std::optional<QFont> resolved = gw::createFont(face, 11, true, true);
    QVERIFY(resolved);

    const QFontInfo before(*asked);
    const QFontInfo after(*resolved);
    QCOMPARE(after.family(), before.family());
    QCOMPARE(after.styleName(), before.styleName());
    QCOMPARE(after.pixelSize(), before.pixelSize());
    QVERIFY(resolved->bold());
    QVERIFY(resolved->underline());
}

QTEST_MAIN(TestFonts)
#include "test_fonts.moc"
