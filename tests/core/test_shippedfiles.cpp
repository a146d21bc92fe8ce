// The text files shipped in data/: CR LF line ends everywhere, the settings
// file's fourteen lines, and language files whose first 107 lines stay the
// original table while the new texts follow from line 108 on.

#include "core/language.h"
#include "core/textrules.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

#include "testsupport.h"

namespace {

QString dataDir()
{
    return testsupport::sourceDir() + "/data";
}

// The lines of a file whose every line ends in CR LF.
QList<QByteArray> crlfLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast(); // after the last line end
    for (QByteArray &line : lines)
        line.chop(1);
    return lines;
}

QStringList languageFiles(const QString &folder)
{
    return QDir(dataDir() + folder).entryList({"*.txt"}, QDir::Files, QDir::Name);
}

} // namespace

class TestShippedFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lineEnds();
    void settingsFile();
    void languageFile_data();
    void languageFile();
    void checkerLanguageFiles();
};

void TestShippedFiles::lineEnds()
{
    QDirIterator it(dataDir(), {"*.txt"}, QDir::Files, QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = testsupport::readBytes(path);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const bool bareLf = bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r');
            const bool bareCr = bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n');
            QVERIFY2(!bareLf && !bareCr, qPrintable(path + QString(" at byte %1").arg(i)));
        }
        QVERIFY2(QString::fromUtf8(bytes).toUtf8() == bytes, qPrintable(path + " is not UTF-8"));
        ++files;
    }
    QVERIFY(files >= 6);
}

void TestShippedFiles::settingsFile()
{
    const QByteArray bytes = testsupport::readBytes(dataDir() + "/config.txt");
    QCOMPARE(bytes.count("\r\n"), 13); // fourteen lines, no line end after the last
    QVERIFY(!bytes.endsWith('\n'));
}

void TestShippedFiles::languageFile_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : languageFiles("/language"))
        QTest::newRow(qPrintable(name)) << name;
}

void TestShippedFiles::languageFile()
{
    QFETCH(QString, name);
    const QByteArray bytes = testsupport::readBytes(dataDir() + "/language/" + name);
    QVERIFY(bytes.endsWith("\r\n"));
    const QList<QByteArray> lines = crlfLines(bytes);
    const QList<QByteArray> english = crlfLines(testsupport::readBytes(dataDir() + "/language/English.txt"));
    QVERIFY2(lines.size() >= 259, "every reserved line is there, so a feature only fills its own");
    QCOMPARE(lines.size(), english.size());

    // The original table: lines 1 to 107, the unused slots empty, the widths numbers.
    const gw::Text unused[] = {gw::Text::Unused44, gw::Text::Unused86, gw::Text::Unused96,
                               gw::Text::Unused106};
    for (int slot = 0; slot < gw::LanguageTable::originalLineCount; ++slot) {
        const bool isUnused =
            std::find(std::begin(unused), std::end(unused), static_cast<gw::Text>(slot)) != std::end(unused);
        QVERIFY2(lines[slot].isEmpty() == isUnused, qPrintable(QString("line %1").arg(slot + 1)));
    }
    for (gw::Text width : {gw::Text::GiftHintWidth, gw::Text::ReminderGiftLinkWidth, gw::Text::ColumnDayWidth,
                           gw::Text::ColumnRemindWidth})
        QVERIFY(gw::readNumber(lines[gw::lineIndexOf(width)].toStdString()) > 0);

    // From line 108 on: every text that has a compiled English one, and nothing else.
    for (int slot = gw::LanguageTable::originalLineCount; slot < lines.size(); ++slot) {
        const std::string &compiled = gw::englishText(static_cast<gw::Text>(slot));
        const QString where = QString("line %1").arg(slot + 1);
        QVERIFY2(lines[slot].isEmpty() == compiled.empty(), qPrintable(where));
        if (name == "English.txt")
            QVERIFY2(lines[slot].toStdString() == compiled,
                     qPrintable(where + " differs from the compiled text"));
    }
}

void TestShippedFiles::checkerLanguageFiles()
{
    const QStringList names = languageFiles("/revscout/language");
    QCOMPARE(names, (QStringList{"Deutsch.txt", "English.txt"}));
    for (const QString &name : names) {
        const QByteArray bytes = testsupport::readBytes(dataDir() + "/revscout/language/" + name);
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(crlfLines(bytes).size(), 48);
    }
}

QTEST_APPLESS_MAIN(TestShippedFiles)
#include "test_shippedfiles.moc"
