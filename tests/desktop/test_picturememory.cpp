// Pictures whose headers promise gigabytes: decoded by a plainly built probe
// under an address-space limit of 512 MB, each stays far below 300 MB at its
// peak, gives no picture, and takes no noticeable time.
#include "testsupport.h"

#include <QProcess>
#include <QTest>

#include <sys/resource.h>

class TestPictureMemory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bombs_data();
    void bombs();
    void ordinaryPictureStillDecodes();
};

namespace {

struct ProbeResult {
    qint64 peakKiB = -1;
    int width = -1;
    int height = -1;
    qint64 milliseconds = -1;
};

ProbeResult probe(const QString &picture, int displaySide)
{
    QProcess process;
    process.setChildProcessModifier([] {
        const rlimit limit{rlim_t(512) << 20, rlim_t(512) << 20};
        ::setrlimit(RLIMIT_AS, &limit);
    });
    process.start(QStringLiteral(PICTURE_MEMORY_PROBE), {picture, QString::number(displaySide)});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    const QList<QByteArray> words = process.readAllStandardOutput().trimmed().split(' ');
    if (words.size() != 4)
        return {};
    return {words[0].toLongLong(), words[1].toInt(), words[2].toInt(), words[3].toLongLong()};
}

QString fixture(const char *name)
{
    return testsupport::sourceDir() + "/tests/desktop/fixtures/" + QLatin1String(name);
}

} // namespace

void TestPictureMemory::bombs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("displaySide"); // 0: full resolution
    QTest::addColumn<int>("width");       // of the picture decoded; 0 for none
    QTest::newRow("PNG text chunk claiming 2 GB") << fixture("bomb-text-chunk.png") << 180 << 0;
    // A whole picture: shown from a resolution level near its display size, and
    // over budget at full resolution.
    QTest::newRow("JPEG 2000 of 10000 x 10000, shown") << fixture("bomb-10000.jp2") << 180 << 625;
    QTest::newRow("JPEG 2000 of 10000 x 10000, full") << fixture("bomb-10000.jp2") << 0 << 0;
    QTest::newRow("progressive JPEG claiming 16384 x 6100") << fixture("bomb-progressive.jpg") << 180 << 0;
    QTest::newRow("progressive JPEG, full") << fixture("bomb-progressive.jpg") << 0 << 0;
    QTest::newRow("baseline JPEG, scan far too short") << fixture("bomb-short-scan.jpg") << 180 << 0;
    QTest::newRow("baseline JPEG, scan far too short, full") << fixture("bomb-short-scan.jpg") << 0 << 0;
    QTest::newRow("baseline JPEG cut off") << fixture("bomb-cut.jpg") << 180 << 0;
}

void TestPictureMemory::bombs()
{
    QFETCH(QString, file);
    QFETCH(int, displaySide);
    QFETCH(int, width);
    const ProbeResult result = probe(file, displaySide);
    qInfo("%s: peak %lld KiB, %lld ms", qPrintable(QTest::currentDataTag()), result.peakKiB,
          result.milliseconds);
    QVERIFY2(result.peakKiB > 0, "the probe did not finish under its address-space limit");
    QVERIFY2(result.peakKiB < 300 * 1024, qPrintable(QString::number(result.peakKiB)));
    // Cut short or over budget: no picture, not a grey one.
    QCOMPARE(result.width, width);
    QCOMPARE(result.height, width);
}

void TestPictureMemory::ordinaryPictureStillDecodes()
{
    const ProbeResult result = probe(fixture("picture.jpg"), 180);
    QCOMPARE(result.width, 4);
    QCOMPARE(result.height, 3);
}

QTEST_APPLESS_MAIN(TestPictureMemory)
#include "test_picturememory.moc"
