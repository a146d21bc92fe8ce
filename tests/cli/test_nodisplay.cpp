// The staged programs started without a display: the command answers what
// needs none, each window program says in one line that it needs a desktop
// and ends (Gladwick with 1, Reminder and the checker with 0), none aborts.
#include "core/birthdaylist.h"
#include "core/settings.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestNoDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void programs_data();
    void programs();

private:
    QTemporaryDir home_;
};

void TestNoDisplay::initTestCase()
{
    const QString config = home_.path() + "/.config/Corvane/Gladwick/v.1.3";
    const QString documents = home_.path() + "/Documents/Corvane/Gladwick/v.1.3";
    gw::Settings settings = *gw::parseSettings(
        testsupport::readBytes(testsupport::sourceDir() + "/data/config.txt").toStdString());
    QVERIFY(testsupport::writeBytes(config + "/config.txt",
                                    QByteArray::fromStdString(gw::formatSettingsReminder(settings))));
    gw::BirthdayList list;
    gw::BirthdayEntry e;
    e.name = "Clara Whitfield";
    const QDate today = QDate::currentDate();
    e.birthDay = std::to_string(today.day());
    e.birthMonth = std::to_string(today.month());
    e.birthYear = "1991";
    list.entries.push_back(e);
    QVERIFY(
        testsupport::writeBytes(documents + "/list.txt", QByteArray::fromStdString(gw::formatList(list))));
}

void TestNoDisplay::programs_data()
{
    QTest::addColumn<QString>("program"); // in the staged folder
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");   // start of standard output
    QTest::addColumn<QString>("error"); // all of standard error

    const QString age = QString::number(QDate::currentDate().year() - 1991);
    const QString noDesktop =
        " needs a graphical desktop: no display could be opened (DISPLAY is not set).\n";
    QTest::newRow("upcoming") << "gladwick" << QStringList{"--upcoming"} << 0
                              << "today  " + QDate::currentDate().toString("d").rightJustified(2) << "";
    QTest::newRow("upcoming tsv") << "gladwick" << QStringList{"--upcoming", "0", "--format=tsv"} << 0
                                  << "0\t" + QDate::currentDate().toString(Qt::ISODate) +
                                         "\tClara Whitfield\t" + age + "\n"
                                  << "";
    QTest::newRow("help") << "gladwick" << QStringList{"--help"} << 0 << "Usage: gladwick"
                          << "";
    QTest::newRow("version") << "gladwick" << QStringList{"--version"} << 0 << "gladwick "
                             << "";
    QTest::newRow("plain start") << "gladwick" << QStringList{} << 1 << ""
                                 << "Gladwick" + noDesktop;
    QTest::newRow("session restore") << "gladwick" << QStringList{"-session", "abc"} << 1 << ""
                                     << "Gladwick" + noDesktop;
    QTest::newRow("unknown option") << "gladwick" << QStringList{"--frobnicate"} << 1 << ""
                                    << "gladwick: Unknown option 'frobnicate'. See gladwick --help.\n";
    QTest::newRow("the window program") << "Gladwick" << QStringList{} << 1 << ""
                                        << "Gladwick" + noDesktop;
    QTest::newRow("Reminder") << "data/Reminder" << QStringList{} << 0 << ""
                              << "Reminder" + noDesktop;
    QTest::newRow("checker") << "data/revscout/Corv Revscout" << QStringList{"1", "English"} << 0 << ""
                             << "Corv Revscout" + noDesktop;
    // The address-book commands go on to the window program, which needs no display for them.
    QTest::newRow("export calendar") << "gladwick" << QStringList{"--export-ics", home_.path() + "/b.ics"}
                                     << 0 << "1 birthday exported to " + home_.path() + "/b.ics."
                                     << "";
    QTest::newRow("export contacts") << "gladwick" << QStringList{"--export-vcard", home_.path() + "/c.vcf"}
                                     << 0 << "1 entries exported to " + home_.path() + "/c.vcf."
                                     << "";
    QTest::newRow("export the list") << "gladwick" << QStringList{"--export-csv", home_.path() + "/l.csv"}
                                     << 0 << "1 entries exported to " + home_.path() + "/l.csv."
                                     << "";
    // The pages need Qt's fonts, which the offscreen platform gives without a display.
    QTest::newRow("print the calendar")
        << "gladwick" << QStringList{"--print-pdf", home_.path() + "/k.pdf", "--layout=list"} << 0
        << "The birthday calendar was written to " + home_.path() + "/k.pdf."
        << "";
    QTest::newRow("import contacts") << "gladwick"
                                     << QStringList{"--import-vcard",
                                                    testsupport::sourceDir() +
                                                        "/tests/formats/fixtures/google-3.0.vcf",
                                                    "--yes"}
                                     << 0 << "[x] Anna Schmidt"
                                     << "";
}

void TestNoDisplay::programs()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, error);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_CONFIG_HOME"})
        env.remove(name);
    env.insert("HOME", home_.path());
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(home_.path());
    process.start(testsupport::stageDir() + "/" + program, arguments);
    QVERIFY(process.waitForFinished(20000));
    const QString stdErr = QString::fromUtf8(process.readAllStandardError());
    const QString stdOut = QString::fromUtf8(process.readAllStandardOutput());
    QCOMPARE(process.exitStatus(), QProcess::NormalExit); // no abort
    QCOMPARE(stdErr, error);
    QCOMPARE(process.exitCode(), exitCode);
    if (out.isEmpty())
        QVERIFY2(stdOut.isEmpty(), qPrintable(stdOut));
    else
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
}

QTEST_GUILESS_MAIN(TestNoDisplay)
#include "test_nodisplay.moc"
