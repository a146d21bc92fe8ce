#include "desktop/pictureloader.h"

#include "testsupport.h"

#include <QColor>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

QString fixture(const QString &name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/desktop/fixtures/") + name;
}

QByteArray fixtureBytes(const QString &name)
{
    const QByteArray bytes = testsupport::readBytes(fixture(name));
    if (bytes.isEmpty())
        qFatal("missing fixture %s", qPrintable(name));
    return bytes;
}

QByteArray randomBytes(quint32 seed, int count)
{
    QRandomGenerator random(seed);
    QByteArray bytes(count, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Every 4 x 3 fixture: columns 0-1 red, 2-3 blue, pixel (3, 2) green.
const QStringList picturesOfEveryKind = {
    "picture.bmp", "picture-rle.bmp",   "picture.png",      "picture-alpha.png", "picture-palette.png",
    "picture.jpg", "picture-gray.jpg",  "picture-cmyk.jpg", "picture.jp2",       "picture.j2k",
    "picture.tif", "picture-alpha.tif", "picture.tga",      "picture-rle.tga",   "picture-palette.tga",
};

QString stagedCodecModule()
{
    return QStringLiteral(GLADWICK_STAGE_DIR "/modules/") + QLatin1String(gw::pictureCodecModuleName);
}

} // namespace

class TestPictureLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void decodes_data();
    void decodes();
    void choosesByContentNotName_data();
    void choosesByContentNotName();
    void missingFileIsNull();
    void refusesBadBytes_data();
    void refusesBadBytes();
    void survivesCorruptedBytes();
    void scalesToSquare();
    void pictureLimitHolds_data();
    void pictureLimitHolds();
    void reducedForDisplay_data();
    void reducedForDisplay();
    void deadline();
    void withoutTheCodecModule_data();
    void withoutTheCodecModule();
};

void TestPictureLoader::initTestCase()
{
    gw::setPictureCodecModule(stagedCodecModule());
}

void TestPictureLoader::decodes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QColor>("topLeft");     // (0, 0)
    QTest::addColumn<QColor>("topRight");    // (2, 0)
    QTest::addColumn<QColor>("bottomRight"); // (3, 2)
    QTest::addColumn<int>("tolerance");      // per channel, for lossy formats

    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0), halfGreen(0, 255, 0, 128);
    QTest::newRow("bmp") << "picture.bmp" << red << blue << green << 0;
    QTest::newRow("bmp rle8") << "picture-rle.bmp" << red << blue << green << 0;
    QTest::newRow("png") << "picture.png" << red << blue << green << 0;
    QTest::newRow("png with alpha") << "picture-alpha.png" << red << blue << halfGreen << 0;
    QTest::newRow("png palette") << "picture-palette.png" << red << blue << green << 0;
    QTest::newRow("jpeg") << "picture.jpg" << red << blue << green << 8;
    QTest::newRow("jpeg grey") << "picture-gray.jpg" << QColor(54, 54, 54) << QColor(18, 18, 18)
                               << QColor(182, 182, 182) << 8;
    QTest::newRow("jpeg cmyk") << "picture-cmyk.jpg" << red << blue << green << 8;
    QTest::newRow("jpeg 2000 jp2") << "picture.jp2" << red << blue << green << 0;
    QTest::newRow("jpeg 2000 codestream") << "picture.j2k" << red << blue << green << 0;
    QTest::newRow("tiff lzw") << "picture.tif" << red << blue << green << 0;
    // The RGBA reader premultiplies; read back it must be the same colour.
    QTest::newRow("tiff with alpha") << "picture-alpha.tif" << red << blue << halfGreen << 1;
    QTest::newRow("tga") << "picture.tga" << red << blue << green << 0;
    QTest::newRow("tga rle") << "picture-rle.tga" << red << blue << green << 0;
    QTest::newRow("tga colour-mapped") << "picture-palette.tga" << red << blue << green << 0;
}

void TestPictureLoader::decodes()
{
    QFETCH(QString, file);
    QFETCH(QColor, topLeft);
    QFETCH(QColor, topRight);
    QFETCH(QColor, bottomRight);
    QFETCH(int, tolerance);

    const QImage image = gw::decodePicture(fixtureBytes(file));
    QCOMPARE(image.size(), QSize(4, 3));
    const auto check = [&](int x, int y, const QColor &expected) {
        const QColor actual = image.pixelColor(x, y);
        const bool close = qAbs(actual.red() - expected.red()) <= tolerance &&
                           qAbs(actual.green() - expected.green()) <= tolerance &&
                           qAbs(actual.blue() - expected.blue()) <= tolerance &&
                           qAbs(actual.alpha() - expected.alpha()) <= tolerance;
        if (!close)
            qWarning("(%d, %d) is %s, expected %s", x, y, qPrintable(actual.name(QColor::HexArgb)),
                     qPrintable(expected.name(QColor::HexArgb)));
        return close;
    };
    QVERIFY(check(0, 0, topLeft));
    QVERIFY(check(2, 0, topRight));
    QVERIFY(check(3, 2, bottomRight));
}

void TestPictureLoader::choosesByContentNotName_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("savedAs");

    QTest::newRow("png named .jpg") << "picture.png"
                                    << "photo.jpg";
    QTest::newRow("jpeg named .bmp") << "picture.jpg"
                                     << "photo.bmp";
    QTest::newRow("tiff named .png") << "picture.tif"
                                     << "photo.png";
    QTest::newRow("tga named .jp2") << "picture.tga"
                                    << "photo.jp2";
}

void TestPictureLoader::choosesByContentNotName()
{
    QFETCH(QString, file);
    QFETCH(QString, savedAs);

    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(savedAs);
    QVERIFY(testsupport::writeBytes(path, fixtureBytes(file)));
    const QImage image = gw::loadPicture(path);
    QCOMPARE(image.size(), QSize(4, 3));
    QCOMPARE(image.pixelColor(0, 0).red() > 240, true);
}

void TestPictureLoader::missingFileIsNull()
{
    QTemporaryDir folder;
    QVERIFY(gw::loadPicture(folder.filePath("nothing-here.png")).isNull());
    QVERIFY(gw::loadPicture(folder.path()).isNull()); // a folder, not a file
    // Refused at once: neither an endless read nor a wait for a writer.
    QVERIFY(gw::loadPicture("/dev/zero").isNull());
    const QString link = folder.filePath("zero.png");
    QVERIFY(QFile::link("/dev/zero", link));
    QVERIFY(gw::loadPicture(link).isNull());
    const QString fifo = folder.filePath("fifo.png");
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QVERIFY(gw::loadPicture(fifo).isNull());
}

void TestPictureLoader::refusesBadBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("random") << randomBytes(1, 4096);
    QTest::newRow("one byte") << QByteArray("\x01", 1);
    QTest::newRow("text") << QByteArray("Happy birthday!\n");

    const QList<QPair<const char *, QByteArray>> magics = {
        {"png", QByteArray("\x89PNG\r\n\x1a\n", 8)},
        {"jpeg", QByteArray("\xff\xd8\xff", 3)},
        {"jp2", QByteArray("\x00\x00\x00\x0cjP  \r\n\x87\n", 12)},
        {"j2k", QByteArray("\xff\x4f\xff\x51", 4)},
        {"tiff little-endian", QByteArray("II*\0", 4)},
        {"tiff big-endian", QByteArray("MM\0*", 4)},
        {"bigtiff", QByteArray("II+\0", 4)},
        {"bmp", QByteArray("BM")},
    };
    for (const auto &[name, magic] : magics) {
        QTest::addRow("%s magic alone", name) << magic;
        QTest::addRow("%s magic and random", name) << magic + randomBytes(2, 2048);
    }

    for (const QString &file : picturesOfEveryKind) {
        const QByteArray bytes = fixtureBytes(file);
        QTest::addRow("%s cut in half", qPrintable(file)) << bytes.left(bytes.size() / 2);
        QTest::addRow("%s cut at three quarters", qPrintable(file)) << bytes.left(bytes.size() * 3 / 4);
    }
    // Formats without a closing mark, where only the last pixel is missing.
    QTest::newRow("picture.bmp one byte short") << fixtureBytes("picture.bmp").chopped(1);
    QTest::newRow("picture-rle.bmp cut in its pixels") << fixtureBytes("picture-rle.bmp").chopped(8);
    QTest::newRow("picture.tga one byte short") << fixtureBytes("picture.tga").chopped(1);
    QTest::newRow("picture-rle.tga one byte short") << fixtureBytes("picture-rle.tga").chopped(1);

    // Complete pictures of 20000 x 1 pixels, wider than anything we show.
    for (const char *file :
         {"too-wide.bmp", "too-wide.png", "too-wide.jpg", "too-wide.jp2", "too-wide.tif", "too-wide.tga"})
        QTest::newRow(file) << fixtureBytes(file);

    // A TGA header that asks for 16384 x 16384 pixels with no pixels behind it.
    QByteArray hugeTga(18, '\0');
    hugeTga[2] = 2;
    hugeTga[12] = hugeTga[14] = 0;
    hugeTga[13] = hugeTga[15] = 0x40;
    hugeTga[16] = 32;
    QTest::newRow("tga header of 16384 x 16384") << hugeTga + QByteArray(64, '\x7f');

    // Headers that promise gigabytes (their memory is measured in test_picturememory).
    for (const char *file : {"bomb-text-chunk.png", "bomb-10000.jp2", "bomb-progressive.jpg",
                             "bomb-short-scan.jpg", "bomb-cut.jpg"})
        QTest::newRow(file) << fixtureBytes(file);
    // A picture whose scan ends at a marker long before its last line.
    const QByteArray jpeg = fixtureBytes("picture.jpg");
    const qsizetype scan = jpeg.indexOf("\xff\xda");
    QTest::newRow("picture.jpg scan cut, end marker kept")
        << jpeg.left(scan + 16) + QByteArray("\xff\xd9", 2);
}

void TestPictureLoader::refusesBadBytes()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(gw::decodePicture(bytes).isNull());
}

// Damaged copies of every fixture: any result is fine, a crash or a
// sanitizer report is not.
void TestPictureLoader::survivesCorruptedBytes()
{
    QRandomGenerator random(7);
    for (const QString &file : picturesOfEveryKind) {
        const QByteArray original = fixtureBytes(file);
        for (int round = 0; round < 300; ++round) {
            QByteArray bytes = original;
            const int changes = 1 + int(random.bounded(4));
            for (int i = 0; i < changes; ++i) {
                // Keep the magic number so the same decoder gets the damage.
                const int at = 4 + int(random.bounded(bytes.size() - 4));
                bytes[at] = char(random.bounded(256));
            }
            const QImage image = gw::decodePicture(bytes);
            if (!image.isNull())
                QVERIFY(image.width() <= 16384 && image.height() <= 16384);
        }
    }
}

void TestPictureLoader::pictureLimitHolds_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : picturesOfEveryKind)
        QTest::newRow(qPrintable(file)) << file;
}

// The limit a caller gives holds in every decoder and on every way in (a
// limit one byte below the picture refuses it, the picture's own size takes
// it), not the default one.
void TestPictureLoader::pictureLimitHolds()
{
    QFETCH(QString, file);
    const QImage full = gw::decodePicture(fixtureBytes(file));
    QVERIFY(!full.isNull());
    const qint64 bytes = qint64(full.width()) * full.height() * 4;
    gw::PictureLimits tight;
    tight.maxPictureBytes = bytes - 1;
    gw::PictureLimits exact;
    exact.maxPictureBytes = bytes;
    QVERIFY(gw::decodePicture(fixtureBytes(file), tight).isNull());
    QCOMPARE(gw::decodePicture(fixtureBytes(file), exact).size(), full.size());
    QVERIFY(gw::loadPicture(fixture(file), tight).isNull());
    QCOMPARE(gw::loadPicture(fixture(file), exact).size(), full.size());
    const std::optional<QImage> shown = gw::loadPictureWithin(fixture(file), std::chrono::seconds(20), tight);
    QVERIFY(shown);
    QVERIFY(shown->isNull());
}

void TestPictureLoader::scalesToSquare()
{
    const QImage image = gw::decodePicture(fixtureBytes("picture.png"));
    const QImage square = gw::scaledSquare(image, 117);
    QCOMPARE(square.size(), QSize(117, 117));
    QCOMPARE(square.pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(square.pixelColor(116, 0), QColor(0, 0, 255));

    QVERIFY(gw::scaledSquare(QImage(), 117).isNull());
}

// Far larger than its display: JPEG and JPEG 2000 decode a reduced picture
// whose shorter side stays at twice the display size or more.
void TestPictureLoader::reducedForDisplay_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("displaySide");
    QTest::addColumn<QSize>("size");
    QTest::newRow("JPEG 2000 at 180") << "bomb-10000.jp2" << 180 << QSize(625, 625);
    QTest::newRow("JPEG 2000 at 500") << "bomb-10000.jp2" << 500 << QSize(1250, 1250);
    QTest::newRow("small JPEG as it is") << "picture.jpg" << 180 << QSize(4, 3);
}

void TestPictureLoader::reducedForDisplay()
{
    QFETCH(QString, file);
    QFETCH(int, displaySide);
    gw::PictureLimits limits;
    limits.displaySide = displaySide;
    const QImage image = gw::decodePicture(fixtureBytes(file), limits);
    QTEST(image.size(), "size");
    QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).lightness() > 200,
             file.startsWith("bomb"));
}

// A decode that takes longer than its deadline gives nothing at the deadline.
void TestPictureLoader::deadline()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("large.png");
    QImage large(3000, 3000, QImage::Format_RGB32);
    large.fill(Qt::green);
    QVERIFY(large.save(path));
    QVERIFY(!gw::loadPictureWithin(path, std::chrono::milliseconds(0)));
    const std::optional<QImage> inTime = gw::loadPictureWithin(path, std::chrono::seconds(30));
    QVERIFY(inTime);
    QCOMPARE(inTime->size(), QSize(3000, 3000));
    QVERIFY(gw::loadPictureWithin(folder.filePath("missing.png"))->isNull());
}

void TestPictureLoader::withoutTheCodecModule_data()
{
    QTest::addColumn<QString>("module");

    QTest::newRow("missing") << "missing";
    QTest::newRow("not a module") << "text";
}

// Without the module its formats are as undecodable as broken files; PNG and
// BMP still decode, and a module set again is opened again.
void TestPictureLoader::withoutTheCodecModule()
{
    QFETCH(QString, module);
    QTemporaryDir folder;
    gw::setPictureCodecModule(testsupport::unusableModule(folder.path(), module));
    const auto restore = qScopeGuard([] { gw::setPictureCodecModule(stagedCodecModule()); });
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^JPEG, JPEG 2000, TIFF and TGA pictures cannot be shown: "));
    for (const QString &file : picturesOfEveryKind) {
        const bool ownDecoder = file.endsWith(".png") || file.endsWith(".bmp");
        const QImage image = gw::decodePicture(fixtureBytes(file));
        QVERIFY2(image.isNull() != ownDecoder, qPrintable(file));
    }
    gw::setPictureCodecModule(stagedCodecModule());
    QCOMPARE(gw::decodePicture(fixtureBytes("picture.jpg")).size(), QSize(4, 3));
}

QTEST_MAIN(TestPictureLoader)
#include "test_pictureloader.moc"
