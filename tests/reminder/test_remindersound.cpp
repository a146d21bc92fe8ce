// The reminder sound through the real player, with SDL's disk driver
// writing what would reach the speakers into a file: it plays, in a loop,
// while the window is open, and stops when the window is dismissed.
#include "desktop/soundplayer.h"
#include "reminderfixture.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <cmath>

namespace {

// A quarter of a second of a loud 440 Hz tone, 16-bit mono WAV.
QByteArray toneWav()
{
    constexpr int rate = 44100;
    constexpr int frames = rate / 4;
    QByteArray samples;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<qint16>(20000 * std::sin(2 * M_PI * 440 * i / rate));
        samples.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
    }
    auto le32 = [](quint32 v) {
        QByteArray b(4, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    auto le16 = [](quint16 v) {
        QByteArray b(2, 0);
        qToLittleEndian(v, b.data());
        return b;
    };
    return "RIFF" + le32(36 + quint32(samples.size())) + "WAVEfmt " + le32(16) + le16(1) + le16(1) +
           le32(rate) + le32(rate * 2) + le16(2) + le16(16) + "data" + le32(quint32(samples.size())) +
           samples;
}

bool silent(const QByteArray &bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return c == 0; });
}

} // namespace

class TestReminderSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsWhileOpen();
};

void TestReminderSound::initTestCase()
{
    gw::setSoundModule(QStringLiteral(GLADWICK_STAGE_DIR "/modules/") + QLatin1String(gw::soundModuleName));
}

void TestReminderSound::playsWhileOpen()
{
    reminderfixture::Run run;
    const QString output = run.dir.path() + "/speakers.raw";
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
    const QString tone = run.dir.path() + "/tone.wav";
    QVERIFY(testsupport::writeBytes(tone, toneWav()));

    run.settings[gw::Settings::SoundOn] = "1";
    run.settings[gw::Settings::SoundFile] = tone.toStdString();
    run.write(reminderfixture::listOf({reminderfixture::person("Ada", 0)}));
    QByteArray whileOpen;
    QByteArray afterDismissal;
    run.makeSound = gw::makeSystemSound;
    run.answer = [&](gw::ReminderWindow &w) {
        // Four times as long as the tone: only a loop still sounds at the end.
        QTest::qWait(1000);
        whileOpen = testsupport::readBytes(output);
        // A folder in the list's place makes the end show a box: a moment
        // after the dismissal, with the player still there, to listen in.
        QFile::remove(run.listPath());
        QDir().mkpath(run.listPath() + "/x");
        reminderfixture::pressOk(w, false);
    };
    run.desktop.onBox = [&](const testsupport::FakeDesktopServices::Box &) {
        const qint64 dismissedAt = QFileInfo(output).size();
        QTest::qWait(600);
        afterDismissal = testsupport::readBytes(output).mid(dismissedAt);
    };
    run.run();

    QCOMPARE(run.desktop.messages.size(), 1);
    QCOMPARE(run.desktop.messages.first().text, reminderfixture::slotText(5));
    QVERIFY2(whileOpen.size() > 4096, "nothing reached the output");
    QVERIFY2(!silent(whileOpen.right(2048)), "silent at the end of the open window");
    QVERIFY2(silent(afterDismissal), "still sounding after the window was dismissed");
}

QTEST_MAIN(TestReminderSound)
#include "test_remindersound.moc"
