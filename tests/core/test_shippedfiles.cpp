// The text files shipped in data/: CR LF line ends everywhere, the settings
// file's fourteen lines, and language files whose first 107 lines stay the
// original table while the new texts follow from line 108 on, each language
// with every text English has and the same numbers and names put in.

#include "core/language.h"
#include "core/languagecodes.h"
#include "core/textrules.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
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
    void everyLanguageComplete();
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
    QVERIFY2(QString::fromUtf8(bytes).toUtf8() == bytes, "UTF-8");
    const QList<QByteArray> lines = crlfLines(bytes);
    const QList<QByteArray> english = crlfLines(testsupport::readBytes(dataDir() + "/language/English.txt"));
    QVERIFY2(lines.size() >= 419, "every reserved line is there, so a feature only fills its own");
    QCOMPARE(lines.size(), english.size());

    // The original table: lines 1 to 107, the unused slots empty, the widths numbers.
    const gw::Text unused[] = {gw::Text::Unused44, gw::Text::Unused86, gw::Text::Unused96,
                               gw::Text::Unused106};
    for (int slot = 0; slot < gw::LanguageTable::originalLineCount; ++slot) {
        const bool isUnused =
            std::find(std::begin(unused), std::end(unused), static_cast<gw::Text>(slot)) != std::end(unused);
        QVERIFY2(lines[slot].isEmpty() == isUnused, qPrintable(QString("line %1").arg(slot + 1)));
    }
    for (int column = 1; column <= 6; ++column) {
        for (gw::Text width :
             {gw::Text::GiftHintWidth, gw::Text::ReminderGiftLinkWidth, gw::columnWidth(column)}) {
            const auto pixels = gw::readNumber(lines[gw::lineIndexOf(width)].toStdString());
            QVERIFY2(pixels >= 20 && pixels <= 400,
                     qPrintable(QString("line %1").arg(gw::lineIndexOf(width) + 1)));
        }
    }

    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    const auto placeholders = [](const QByteArray &line) {
        QStringList found;
        for (auto m = placeholder.globalMatch(QString::fromUtf8(line)); m.hasNext();)
            found << m.next().captured();
        found.sort();
        return found;
    };
    for (int slot = 0; slot < lines.size(); ++slot) {
        const QString where = QString("line %1").arg(slot + 1);
        // Every text English has, with the same numbers and names put in; a
        // prefix put before a file filter's label keeps its blank.
        QVERIFY2(lines[slot].isEmpty() == english[slot].isEmpty(), qPrintable(where));
        QVERIFY2(placeholders(lines[slot]) == placeholders(english[slot]), qPrintable(where));
        QVERIFY2(lines[slot].endsWith(' ') == english[slot].endsWith(' '), qPrintable(where));
        if (slot < gw::LanguageTable::originalLineCount)
            continue;
        // From line 108 on: every text that has a compiled English one, and nothing else.
        const std::string &compiled = gw::englishText(static_cast<gw::Text>(slot));
        QVERIFY2(lines[slot].isEmpty() == compiled.empty(), qPrintable(where));
        if (name == "English.txt")
            QVERIFY2(lines[slot].toStdString() == compiled,
                     qPrintable(where + " differs from the compiled text"));
    }
}

void TestShippedFiles::everyLanguageComplete()
{
    // Each shipped language has its locale (a first start can choose it) and
    // the version checker's texts; each locale in the table has its file.
    QStringList expected;
    for (const gw::LanguageLocale &entry : gw::languageLocales)
        expected << QString::fromUtf8(entry.language.data(), qsizetype(entry.language.size())) + ".txt";
    expected.sort();
    QCOMPARE(languageFiles("/language"), expected);
    QCOMPARE(languageFiles("/revscout/language"), expected);
}

void TestShippedFiles::checkerLanguageFiles()
{
    const QList<QByteArray> english =
        crlfLines(testsupport::readBytes(dataDir() + "/revscout/language/English.txt"));
    for (const QString &name : languageFiles("/revscout/language")) {
        const QByteArray bytes = testsupport::readBytes(dataDir() + "/revscout/language/" + name);
        QVERIFY(bytes.endsWith("\r\n"));
        const QList<QByteArray> lines = crlfLines(bytes);
        QCOMPARE(lines.size(), 48);
        for (int line = 0; line < lines.size(); ++line) {
            const QString where = name + QString(" line %1").arg(line + 1);
            QVERIFY2(!lines[line].isEmpty(), qPrintable(where));
            QVERIFY2(lines[line].endsWith(' ') == english[line].endsWith(' '), qPrintable(where));
        }
        // The action button tells a check from a download by its caption.
        QVERIFY2(lines[45] != lines[46], qPrintable(name));
    }
}

QTEST_APPLESS_MAIN(TestShippedFiles)
#include "test_shippedfiles.moc"
