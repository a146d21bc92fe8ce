// The real staged Gladwick on a real X server: a three-card address book
// imported through the first menu, the file dialog and the preview window.
#include "core/birthdaylist.h"
#include "testsupport.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QByteArray threeCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna Schmidt\r\nBDAY:1970-03-10\r\n"
    "TEL:+49 170 1234567\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ada Lovelace\r\nBDAY:1815-12-10\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Chloé Dupont\r\nBDAY:19880229\r\nEND:VCARD\r\n";

void pressKeys(const QString &window, const QStringList &keys)
{
    testsupport::runTool("xdotool", {"windowactivate", "--sync", window});
    for (const QString &key : keys) {
        testsupport::runTool("xdotool", {"key", "--clearmodifiers", key});
        QTest::qWait(80);
    }
}

} // namespace

class XTestImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void importThroughTheMenu();
};

void XTestImport::importThroughTheMenu()
{
    QTemporaryDir home;
    const QString listFolder = home.path() + "/Documents/Corvane/Gladwick/v.1.3";
    QVERIFY(testsupport::writeKnownUserProfile(home.path()));
    const QByteArray listBefore = testsupport::readBytes(listFolder + "/list.txt");
    const QString cards = home.path() + "/contacts.vcf";
    testsupport::writeBytes(cards, threeCards);

    QProcess gladwick;
    testsupport::startGladwick(gladwick, home.path());
    QVERIFY(gladwick.waitForStarted());

    const QString main = testsupport::waitForWindow("^GLADWICK v\\.1\\.3$");
    QVERIFY2(!main.isEmpty(), "the main window did not appear");
    QTest::qWait(300);
    // The first menu, then its seventh item: the six of the original design come first.
    testsupport::chooseFirstMenuItem(main, 7);

    const QString chooser = testsupport::waitForWindow("^Choose an address book file$");
    QVERIFY2(!chooser.isEmpty(), "the file dialog did not appear");
    QTest::qWait(300);
    testsupport::runTool("xdotool", {"windowactivate", "--sync", chooser});
    testsupport::runTool("xdotool", {"type", "--delay", "5", cards});
    QTest::qWait(200);
    pressKeys(chooser, {"Return"});

    const QString preview = testsupport::waitForWindow("^Import contacts$");
    QVERIFY2(!preview.isEmpty(), "the preview did not appear");
    QTest::qWait(400);
    testsupport::saveScreen("xtest-import-preview");
    // Nothing written before "Import".
    QCOMPARE(testsupport::readBytes(listFolder + "/list.txt"), listBefore);
    pressKeys(preview, {"Return"}); // the default button: Import

    QTest::qWait(500);
    const QString done = testsupport::waitForWindow("^Import contacts$");
    QVERIFY2(!done.isEmpty(), "no message after the import");
    testsupport::saveScreen("xtest-import-done");
    pressKeys(done, {"Return"});
    QTest::qWait(400);
    testsupport::saveScreen("xtest-import-tab0");

    // Written at once, in file order, the one already there left out.
    const auto written = gw::parseList(testsupport::readBytes(listFolder + "/list.txt").toStdString());
    QVERIFY(written);
    QCOMPARE(written->entryCount(), 3);
    QCOMPARE(written->entries[1].name, std::string("Anna Schmidt"));
    QCOMPARE(written->entries[1].contactField1, std::string("+49 170 1234567"));
    QCOMPARE(written->entries[2].name, std::string("Chloé Dupont"));
    QCOMPARE(written->entries[2].birthDay, std::string("29"));
    QCOMPARE(written->entries[2].birthMonth, std::string("2"));
    QCOMPARE(written->entries[2].birthYear, std::string("1988"));

    testsupport::runTool("wmctrl", {"-c", "GLADWICK v.1.3"});
    QVERIFY2(gladwick.waitForFinished(20000), "Gladwick did not end after its window was closed");
    QCOMPARE(gladwick.exitCode(), 0);
    QCOMPARE(gw::parseList(testsupport::readBytes(listFolder + "/list.txt").toStdString())->entryCount(), 3);
}

QTEST_GUILESS_MAIN(XTestImport)
#include "xtest_import.moc"
