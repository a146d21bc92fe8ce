#include "desktop/builtinpictures.h"

#include "testsupport.h"

#include <QImage>
#include <QTest>

class TestBuiltinPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void builtin_data();
    void builtin();
    void shipped_data();
    void shipped();
    void shippedDecodedOnce();
};

Q_DECLARE_METATYPE(gw::BuiltinPicture)

namespace {

// Counts of fully transparent and fully opaque pixels.
std::pair<int, int> alphaCounts(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    int clear = 0;
    int solid = 0;
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const int alpha = qAlpha(argb.pixel(x, y));
            clear += alpha == 0;
            solid += alpha == 255;
        }
    }
    return {clear, solid};
}

} // namespace

void TestBuiltinPictures::builtin_data()
{
    QTest::addColumn<gw::BuiltinPicture>("picture");
    QTest::addColumn<QSize>("size");

    using gw::BuiltinPicture;
    QTest::newRow("new entry") << BuiltinPicture::NewEntry << QSize(30, 30);
    QTest::newRow("edit entry") << BuiltinPicture::EditEntry << QSize(30, 30);
    QTest::newRow("delete entry") << BuiltinPicture::DeleteEntry << QSize(30, 30);
    QTest::newRow("title logo") << BuiltinPicture::TitleLogo << QSize(314, 61);
    QTest::newRow("cake") << BuiltinPicture::Cake << QSize(64, 64);
    QTest::newRow("gift box") << BuiltinPicture::GiftBox << QSize(42, 32);
    QTest::newRow("mouse pointer") << BuiltinPicture::MousePointer << QSize(14, 15);
    QTest::newRow("facebook") << BuiltinPicture::Facebook << QSize(16, 16);
    QTest::newRow("google plus") << BuiltinPicture::GooglePlus << QSize(16, 16);
    QTest::newRow("twitter") << BuiltinPicture::Twitter << QSize(16, 16);
}

// Each picture is compiled in at its layout size and keeps its transparency,
// so it sits on the black header or the window background without a box.
void TestBuiltinPictures::builtin()
{
    QFETCH(gw::BuiltinPicture, picture);
    QFETCH(QSize, size);

    const QImage image(gw::builtinPicturePath(picture));
    QVERIFY2(!image.isNull(), qPrintable(gw::builtinPicturePath(picture)));
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
    const auto [clear, solid] = alphaCounts(image);
    QVERIFY(clear > 0);
    QVERIFY(solid > 0);
    QCOMPARE(gw::builtinPicture(picture).size(), size);
}

void TestBuiltinPictures::shipped_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("default") << QStringLiteral("default.png");
    QTest::newRow("not existing") << QStringLiteral("notexisting.png");
}

// The staged data folder carries both pictures, square and large enough to be
// scaled down into the details panel (180) and the reminder window (117).
void TestBuiltinPictures::shipped()
{
    QFETCH(QString, name);
    const QImage image(testsupport::stageDir() + QStringLiteral("/data/") + name);
    QVERIFY2(!image.isNull(), qPrintable(name));
    QCOMPARE(image.width(), image.height());
    QVERIFY(image.width() >= 180);
}

// Prepared on a worker or decoded when first asked for, a shipped picture is
// the file's picture scaled to the side it is shown at, made once; any other
// picture is scaled as it is; a missing file is a null picture.
void TestBuiltinPictures::shippedDecodedOnce()
{
    const QString data = testsupport::stageDir() + QStringLiteral("/data/");
    gw::preparePictures(data + QStringLiteral("default.png"));
    for (const QString &name : {QStringLiteral("default.png"), QStringLiteral("notexisting.png")}) {
        const QImage fromFile = gw::loadPicture(data + name);
        const QImage shipped = gw::shippedPicture(data + name);
        QCOMPARE(shipped, gw::scaledSquare(fromFile, gw::pictureDisplaySide));
        QCOMPARE(gw::shippedPicture(data + name).cacheKey(), shipped.cacheKey());
        QCOMPARE(gw::squareOf(shipped, gw::pictureDisplaySide).cacheKey(), shipped.cacheKey());
        QCOMPARE(gw::squareOf(fromFile, 117), gw::scaledSquare(fromFile, 117));
    }
    QVERIFY(gw::shippedPicture(data + QStringLiteral("missing.png")).isNull());
    QVERIFY(gw::squareOf(QImage(), 117).isNull());
}

QTEST_MAIN(TestBuiltinPictures)
#include "test_builtinpictures.moc"
