#include "desktop/soundplayer.h"

#include "testsupport.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <QThread>
#include <sys/stat.h>

#include <cmath>
#include <cstring>

namespace {

QString fixture(const QString &name)
{
    return testsupport::sourceDir() + QStringLiteral("/tests/desktop/fixtures/") + name;
}

QString stagedSoundModule()
{
    return QStringLiteral(GLADWICK_STAGE_DIR "/modules/") + QLatin1String(gw::soundModuleName);
}

// What the player sends to the device: stereo float at 44100 Hz.
constexpr qsizetype bytesPerSecond = 44100 * 2 * sizeof(float);

float peak(const QByteArray &bytes, qsizetype from, qsizetype to)
{
    float result = 0;
    from = from / 8 * 8; // whole frames
    constexpr qsizetype sampleSize = sizeof(float);
    for (qsizetype at = from; at + sampleSize <= std::min(to, bytes.size()); at += sampleSize) {
        float sample;
        std::memcpy(&sample, bytes.constData() + at, sizeof sample);
        result = std::max(result, std::abs(sample));
    }
    return result;
}

qsizetype firstSound(const QByteArray &bytes)
{
    for (qsizetype at = 0; at + 8 <= bytes.size(); at += 8) {
        if (peak(bytes, at, at + 8) > 0.01f)
            return at;
    }
    return -1;
}

// Reads the disk driver's file until it satisfies done, for up to 20 s.
template <typename Done> QByteArray waitForOutput(const QString &path, Done done)
{
    QDeadlineTimer deadline(20000);
    QByteArray heard = testsupport::readBytes(path);
    while (!done(heard) && !deadline.hasExpired()) {
        QThread::msleep(20);
        heard = testsupport::readBytes(path);
    }
    return heard;
}

} // namespace

class TestSoundPlayer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void failsWithoutSoundOutput_data();
    void failsWithoutSoundOutput();
    void load_data();
    void load();
    void playsUntilStoppedAndReleased();
    void playsInALoopAndStops();
};

void TestSoundPlayer::initTestCase()
{
    gw::setSoundModule(stagedSoundModule());
}

void TestSoundPlayer::cleanup()
{
    qputenv("SDL_AUDIODRIVER", "dummy");
    qunsetenv("SDL_DISKAUDIOFILE");
}

void TestSoundPlayer::failsWithoutSoundOutput_data()
{
    QTest::addColumn<QString>("module"); // empty: the staged one

    QTest::newRow("no sound device") << "";
    QTest::newRow("no module") << "missing";
    QTest::newRow("not a module") << "text";
}

// Nothing starts, nothing plays; a module set again is opened again.
void TestSoundPlayer::failsWithoutSoundOutput()
{
    QFETCH(QString, module);
    QTemporaryDir folder;
    if (module.isEmpty()) {
        qputenv("SDL_AUDIODRIVER", "no-such-driver");
    } else {
        gw::setSoundModule(testsupport::unusableModule(folder.path(), module));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Reminders sound no tune: "));
    }
    const auto restore = qScopeGuard([] { gw::setSoundModule(stagedSoundModule()); });
    gw::SoundPlayer player;
    QVERIFY(!player.initialise());
    QVERIFY(!player.isInitialised());
    QVERIFY(!player.load(fixture("tone.wav")));
    player.playLoop();
    QVERIFY(!player.isPlaying());

    if (!module.isEmpty()) {
        gw::setSoundModule(stagedSoundModule());
        QVERIFY(player.initialise());
        QVERIFY(player.load(fixture("tone.wav")));
    }
}

void TestSoundPlayer::load_data()
{
    QTest::addColumn<QString>("file"); // relative: written into a temporary folder
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loads");

    QTest::newRow("wav, mono 8 kHz") << fixture("tone.wav") << QByteArray() << true;
    QTest::newRow("ogg vorbis, stereo 22.05 kHz") << fixture("tone.ogg") << QByteArray() << true;
    QTest::newRow("flac, mono 16 kHz") << fixture("tone.flac") << QByteArray() << true;
    QTest::newRow("the shipped tune")
        << testsupport::sourceDir() + QStringLiteral("/data/birthday.ogg") << QByteArray() << true;

    QTest::newRow("missing file") << fixture("no-such-sound.ogg") << QByteArray() << false;
    QTest::newRow("wav with no frames") << fixture("no-frames.wav") << QByteArray() << false;
    QTest::newRow("a picture") << fixture("picture.png") << QByteArray() << false;
    QTest::newRow("empty file") << "empty.ogg" << QByteArray() << false;
    QByteArray garbage(8192, '\0');
    QRandomGenerator random(3);
    for (char &byte : garbage)
        byte = char(random.bounded(256));
    QTest::newRow("random bytes") << "noise.wav" << garbage << false;
    QTest::newRow("ogg cut after its headers")
        << "cut.ogg" << testsupport::readBytes(fixture("tone.ogg")).left(64) << false;
    // Refused at once, never read without end or waited on.
    QTest::newRow("endless device") << "/dev/zero" << QByteArray() << false;
    QTest::newRow("pipe") << "fifo:sound.ogg" << QByteArray() << false;
}

void TestSoundPlayer::load()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);

    QTemporaryDir folder;
    QString path = file;
    if (file.startsWith("fifo:")) {
        path = folder.filePath(file.mid(5));
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (QFileInfo(file).isRelative()) {
        path = folder.filePath(file);
        QVERIFY(testsupport::writeBytes(path, content));
    }
    gw::SoundPlayer player;
    QVERIFY(player.initialise());
    QCOMPARE(player.load(path), loads);
}

void TestSoundPlayer::playsUntilStoppedAndReleased()
{
    gw::SoundPlayer player;
    QVERIFY(player.initialise());
    QVERIFY(player.isInitialised());
    player.playLoop(); // nothing loaded yet
    QVERIFY(!player.isPlaying());

    QVERIFY(player.load(fixture("tone.flac")));
    QVERIFY(!player.isPlaying());
    player.playLoop();
    QVERIFY(player.isPlaying());
    player.stopAndRelease();
    QVERIFY(!player.isPlaying());
    player.playLoop(); // released: nothing left to play
    QVERIFY(!player.isPlaying());

    // A failed load leaves no earlier sound behind.
    QVERIFY(player.load(fixture("tone.ogg")));
    QVERIFY(!player.load(fixture("no-such-sound.ogg")));
    player.playLoop();
    QVERIFY(!player.isPlaying());

    // The destructor closes the output while the sound plays.
    QVERIFY(player.load(fixture("tone.wav")));
    player.playLoop();
}

// SDL's disk driver writes what would be heard into a file, in real time.
void TestSoundPlayer::playsInALoopAndStops()
{
    QTemporaryDir folder;
    const QString output = folder.filePath("heard.raw");
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));

    gw::SoundPlayer player;
    QVERIFY(player.initialise());
    QVERIFY(player.load(fixture("tone.wav"))); // a fifth of a second
    player.playLoop();

    // Wait for about a second of output after the sound began: the tone
    // must still be heard well past its own length.
    QByteArray heard = waitForOutput(output, [](const QByteArray &bytes) { return firstSound(bytes) >= 0; });
    const qsizetype start = firstSound(heard);
    QVERIFY2(start >= 0, "nothing audible was written");
    heard = waitForOutput(
        output, [start](const QByteArray &bytes) { return bytes.size() >= start + bytesPerSecond; });
    QVERIFY(heard.size() >= start + bytesPerSecond);
    for (int tenth = 0; tenth < 10; ++tenth) {
        const qsizetype from = start + tenth * bytesPerSecond / 10;
        QVERIFY2(peak(heard, from, from + bytesPerSecond / 10) > 0.3f, qPrintable(QString::number(tenth)));
    }

    player.stopAndRelease();
    QVERIFY(!player.isPlaying());
    const qsizetype stoppedAt = QFileInfo(output).size();
    QThread::msleep(400);
    heard = testsupport::readBytes(output);
    // A buffer or two already on its way may still arrive; after that only silence.
    const qsizetype inFlight = bytesPerSecond / 10;
    QCOMPARE(peak(heard, stoppedAt + inFlight, heard.size()), 0.0f);
}

QTEST_GUILESS_MAIN(TestSoundPlayer)
#include "test_soundplayer.moc"
