// The reminder sound through the real player, with SDL's disk driver
// writing what would reach the speakers into a file: it plays, in a loop,
// while the window is open, and stops when the window is dismissed.
#include "reminderfixture.h"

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

// The real sound, watched: after it has been stopped, what still reaches the output.
class WatchedSound final : public gw::ReminderSound {
public:
    WatchedSound(std::unique_ptr<gw::ReminderSound> real, QString output, QByteArray &afterStop)
        : real_(std::move(real)), output_(std::move(output)), afterStop_(afterStop)
    {
    }
    bool initialise() override { return real_->initialise(); }
    bool load(const QString &path) override { return real_->load(path); }
    void playLoop() override { real_->playLoop(); }
    void stopAndRelease() override
    {
        real_->stopAndRelease();
        const qint64 stoppedAt = QFileInfo(output_).size();
        QTest::qWait(600);
        afterStop_ = testsupport::readBytes(output_).mid(stoppedAt);
    }

private:
    std::unique_ptr<gw::ReminderSound> real_;
    QString output_;
    QByteArray &afterStop_;
};

} // namespace

class TestReminderSound : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void playsWhileOpen();
};

void TestReminderSound::playsWhileOpen()
{
    fixture::Run run;
    const QString output = run.dir.path() + "/speakers.raw";
    qputenv("SDL_AUDIODRIVER", "disk");
    qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(output));
    const QString tone = run.dir.path() + "/tone.wav";
    QVERIFY(testsupport::writeBytes(tone, toneWav()));

    run.settings[gw::Settings::SoundOn] = "1";
    run.settings[gw::Settings::SoundFile] = tone.toStdString();
    run.write(fixture::listOf({fixture::person("Ada", 0)}));
    QByteArray whileOpen;
    QByteArray afterStop;
    run.makeSound = [&] { return std::make_unique<WatchedSound>(gw::makeSystemSound(), output, afterStop); };
    run.answer = [&](gw::ReminderWindow &w) {
        // Four times as long as the tone: only a loop still sounds at the end.
        QTest::qWait(1000);
        whileOpen = testsupport::readBytes(output);
        fixture::pressOk(w, false);
    };
    run.run();

    QVERIFY(run.desktop.messages.isEmpty());
    QVERIFY2(whileOpen.size() > 4096, "nothing reached the output");
    QVERIFY2(!silent(whileOpen.right(2048)), "silent at the end of the open window");
    QVERIFY2(silent(afterStop), "still sounding after the window was dismissed");
}

QTEST_MAIN(TestReminderSound)
#include "test_remindersound.moc"
