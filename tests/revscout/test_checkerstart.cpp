// The checker's command line, its files and the start-up failures.

#include "fakecheckerdesktop.h"
#include "revscout/checkerprogram.h"

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace gw::revscout;

namespace {

std::vector<std::string> toArgs(const QStringList &list)
{
    std::vector<std::string> args{"Corv Revscout"};
    for (const QString &a : list)
        args.push_back(a.toStdString());
    return args;
}

// Runs a block with a fresh current folder.
class InFolder {
public:
    InFolder() : previous_(QDir::currentPath()) { QDir::setCurrent(dir_.path()); }
    ~InFolder() { QDir::setCurrent(previous_); }
    QString path(const QString &name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QString previous_;
};

void copyEnglish(const InFolder &folder)
{
    QVERIFY(QDir().mkpath(folder.path("language")));
    QVERIFY(QFile::copy(testsupport::sourceDir() + "/data/revscout/language/English.txt",
                        folder.path("language/English.txt")));
}

} // namespace

class TestCheckerStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("language");
        QTest::newRow("none") << QStringList() << false << "English";
        QTest::newRow("1") << QStringList{"1"} << true << "English";
        QTest::newRow("0 English") << QStringList{"0", "English"} << false << "English";
        QTest::newRow("empty mode, English") << QStringList{"", "English"} << false << "English";
        QTest::newRow("1 Deutsch") << QStringList{"1", "Deutsch"} << true << "Deutsch";
        QTest::newRow("empty language") << QStringList{"1", ""} << true << "English";
        // What a quoted name gives on a command line: one argument with its blank.
        QTest::newRow("quoted name with a blank")
            << QStringList{"0", "Deutsch Schweiz"} << false << "Deutsch Schweiz";
        QTest::newRow("unquoted name is cut") << QStringList{"0", "Deutsch", "Schweiz"} << false << "Deutsch";
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        const CheckerArguments parsed = parseArguments(toArgs(args));
        QTEST(parsed.mode == CheckerMode::Automatic, "automatic");
        QTEST(QString::fromStdString(parsed.languageName), "language");
    }

    void lines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::newRow("CR LF, CR, LF, NUL")
            << QByteArray("a\r\nb\rc\nd\0", 9) << QList<QByteArray>{"a", "b", "c", "d"};
        QTest::newRow("terminator after the last line") << QByteArray("a\r\n") << QList<QByteArray>{"a"};
        QTest::newRow("second terminator at the end")
            << QByteArray("a\r\n\r\n") << QList<QByteArray>{"a", ""};
        QTest::newRow("empty line inside") << QByteArray("a\n\nb") << QList<QByteArray>{"a", "", "b"};
        QTest::newRow("empty file") << QByteArray() << QList<QByteArray>();
        QTest::newRow("byte-order mark kept") << QByteArray("\xEF\xBB\xBF"
                                                            "102")
                                              << QList<QByteArray>{"\xEF\xBB\xBF"
                                                                   "102"};
        QTest::newRow("longer than the table")
            << QByteArray("1\n2\n3\n4\n5\n6") << QList<QByteArray>{"1", "2", "3", "4"};
    }
    void lines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<QByteArray>, lines);
        const LocalVersion table =
            tableFromBytes<4>(std::string_view(bytes.constData(), std::size_t(bytes.size())));
        QCOMPARE(table.linesRead, std::size_t(lines.size()));
        for (std::size_t i = 0; i < table.slotCount; ++i)
            QCOMPARE(QByteArray::fromStdString(table[i]),
                     i < std::size_t(lines.size()) ? lines[qsizetype(i)] : QByteArray());
    }

    void versions_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("shown");
        QTest::newRow("102") << QByteArray("102") << true << "v.1.02";
        QTest::newRow("999") << QByteArray("999") << true << "v.9.99";
        QTest::newRow("1") << QByteArray("1") << true << "v.1.";
        QTest::newRow("12a") << QByteArray("12a") << true << "v.1.2a";
        QTest::newRow("blank 99") << QByteArray(" 99") << true << "v. .99";
        QTest::newRow("$1F hex") << QByteArray("$1F") << true << "v.$.1F";
        QTest::newRow("1000") << QByteArray("1000") << false << "v.1.00";
        QTest::newRow("0") << QByteArray("0") << false << "v.0.";
        QTest::newRow("-5") << QByteArray("-5") << false << "v.-.5";
        QTest::newRow("abc") << QByteArray("abc") << false << "v.a.bc";
        QTest::newRow("empty") << QByteArray() << false << "v..";
    }
    void versions()
    {
        QFETCH(QByteArray, version);
        QTEST(isValidPublishedVersion(version.toStdString()), "valid");
        QTEST(QString::fromStdString(versionDisplay(version.toStdString())), "shown");
    }

    // Both shipped languages word every line the checker uses.
    void shippedLanguages_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("English") << "English";
        QTest::newRow("Deutsch") << "Deutsch";
    }
    void shippedLanguages()
    {
        QFETCH(QString, name);
        const QByteArray bytes =
            testsupport::readBytes(testsupport::stageDir() + "/data/revscout/language/" + name + ".txt");
        QVERIFY(!bytes.isEmpty());
        QVERIFY(QString::fromUtf8(bytes).toUtf8() == bytes); // valid UTF-8
        const CheckerLanguage language = tableFromBytes<51>(bytes.toStdString());
        QCOMPARE(language.linesRead, std::size_t(48));
        for (std::size_t i = 0; i < 48; ++i)
            QVERIFY2(!language[i].empty(), qPrintable(QString("line %1").arg(i)));
        QVERIFY(language[45] != language[46]);
    }

    void stagedLocalVersion()
    {
        const QString folder = testsupport::stageDir() + "/data/revscout";
        const LocalVersion local =
            tableFromBytes<4>(testsupport::readBytes(folder + "/localversion.txt").toStdString());
        QCOMPARE(local.linesRead, std::size_t(3));
        QCOMPARE(local[local::productName], std::string("Gladwick"));
        QCOMPARE(local[local::installedVersion], std::string("130"));
        QVERIFY(parseHttpAddress(local[local::versionFileAddress]).has_value());
        QVERIFY(!addressFilePart(local[local::versionFileAddress]).empty());
        const QStringList everything = QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
        QCOMPARE(everything, (QStringList{"Corv Revscout", "localversion.txt"}));
    }

    void startFailures_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("withLanguage");
        QTest::addColumn<QStringList>("message"); // title and text; empty: none
        QTest::newRow("language missing") << QStringList{"0", "Klingon"} << false
                                          << QStringList{"ERROR", "COULDN'T FIND: 'language\\Klingon.txt'"};
        QTest::newRow("language missing, automatic")
            << QStringList{"1"} << false << QStringList{"ERROR", "COULDN'T FIND: 'language\\English.txt'"};
        QTest::newRow("localversion.txt missing")
            << QStringList{"0", "English"} << true
            << QStringList{"Error", "The file \"localversion.txt\" is missing or cannot be read."};
        QTest::newRow("localversion.txt missing, automatic")
            << QStringList{"1", "English"} << true << QStringList();
    }
    void startFailures()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, withLanguage);
        QFETCH(QStringList, message);
        InFolder folder;
        if (withLanguage)
            copyEnglish(folder);
        FakeDesktop desktop;
        QCOMPARE(runCheckerProgram(toArgs(args), desktop), 0);
        QStringList shown;
        for (const auto &m : desktop.messages)
            shown << m.first << m.second;
        QCOMPARE(shown, message);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    // Automatic mode with nothing newer ends without a window or a message.
    void automaticEndsSilently()
    {
        InFolder folder;
        copyEnglish(folder);
        // Nothing listens on port 1 of the loopback: the fetch fails at once.
        QVERIFY(testsupport::writeBytes(folder.path("localversion.txt"),
                                        "Gladwick\r\n130\r\nhttp://127.0.0.1:1/version.txt"));
        FakeDesktop desktop;
        CheckerSettings settings;
        settings.pacing = Pacing::none();
        QCOMPARE(runCheckerProgram(toArgs({"1", "English"}), desktop, settings), 0);
        QVERIFY(desktop.messages.isEmpty());
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }
};

QTEST_MAIN(TestCheckerStart)
#include "test_checkerstart.moc"
