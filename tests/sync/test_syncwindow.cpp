// The sync window against a real Radicale through the staged gladwick-sync:
// discovery fills the book list, the choice is saved, the password stays out
// of every file; renders in English and German for a look.

#include "radicaleserver.h"
#include "testsupport.h"

#include "core/language.h"
#include "gladwick/syncwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace gw;

namespace {

LanguageTable language(const char *name)
{
    return *loadLanguage(QString(testsupport::sourceDir() + "/data/language/" + name + ".txt").toStdString());
}

QString syncProgram()
{
    return testsupport::stageDir() + "/data/gladwick-sync";
}

template <class W> W *child(QWidget &window, const char *name)
{
    W *widget = window.findChild<W *>(QString::fromLatin1(name));
    if (!widget)
        qFatal("no %s", name);
    return widget;
}

} // namespace

class SyncWindowTest : public QObject {
    Q_OBJECT

    RadicaleServer server;
    QTemporaryDir folder;

private Q_SLOTS:
    void initTestCase()
    {
        server.addUser("anna", "secret");
        QVERIFY2(server.start(), qPrintable(server.log()));
        QVERIFY(server.makeBook("anna", "secret", "family", "Family"));
        QVERIFY(server.makeBook("anna", "secret", "work", "Colleagues"));
    }

    void discoveryListsTheBooksAndSavesTheChoice()
    {
        const LanguageTable english = language("English");
        AppConfig config(folder.filePath("gladwick.conf"));
        QString sessionPassword;
        QString syncedWith;
        SyncWindow::Hooks hooks;
        hooks.sessionPassword = &sessionPassword;
        hooks.syncNow = [&](const QString &password) { syncedWith = password; };
        SyncWindow window(english, config, syncProgram(), hooks);
        window.show();

        child<QLineEdit>(window, "syncServer")->setText(server.url().toString());
        child<QLineEdit>(window, "syncUser")->setText("anna");
        child<QLineEdit>(window, "syncPassword")->setText("secret");
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QListWidget *books = child<QListWidget>(window, "syncBooks");
        QTRY_COMPARE_WITH_TIMEOUT(books->count(), 2, 30000);
        QVERIFY(books->item(0)->text().contains("Family") || books->item(1)->text().contains("Family"));
        QCOMPARE(child<QLabel>(window, "syncStatus")->text(), QStringLiteral("Address books found: 2"));

        // No secret store in this test's session: the password lives in memory only, and the window says so.
        QCOMPARE(sessionPassword, QStringLiteral("secret"));
        QVERIFY(child<QLabel>(window, "syncSecretNote")->isVisible());

        books->setCurrentRow(1);
        QVERIFY(config.syncBook().startsWith(server.url().toString() + "anna/"));
        child<QCheckBox>(window, "syncAuto")->setChecked(true);
        QVERIFY(config.autoSync());
        QCOMPARE(config.syncUser(), QStringLiteral("anna"));
        QVERIFY(!testsupport::readBytes(config.path()).contains("secret"));

        QTest::mouseClick(child<QPushButton>(window, "syncNow"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(syncedWith, QStringLiteral("secret"), 30000);

        window.grab().save(QStringLiteral(GLADWICK_BUILD_DIR "/syncwindow-en.png"));
    }

    void wrongPasswordIsSaidInTheWindow()
    {
        const LanguageTable german = language("Deutsch");
        AppConfig config(folder.filePath("other.conf"));
        QString sessionPassword;
        SyncWindow window(german, config, syncProgram(), {{}, &sessionPassword});
        window.show();
        child<QLineEdit>(window, "syncServer")->setText(server.url().toString());
        child<QLineEdit>(window, "syncUser")->setText("anna");
        child<QLineEdit>(window, "syncPassword")->setText("wrong");
        QTest::mouseClick(child<QPushButton>(window, "syncFindBooks"), Qt::LeftButton);
        QLabel *status = child<QLabel>(window, "syncStatus");
        QTRY_VERIFY_WITH_TIMEOUT(status->text() == QStringLiteral("Benutzername oder Passwort sind falsch."),
                                 30000);
        QCOMPARE(child<QListWidget>(window, "syncBooks")->count(), 0);
        window.grab().save(QStringLiteral(GLADWICK_BUILD_DIR "/syncwindow-de.png"));
    }

    void reportsReadAsTheProgramWritesThem_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("removed");
        QTest::newRow("done") << QByteArray("done\t1\t2\t3\t4\t5\t0\t0\t0\tno error\n")
                              << int(SyncReport::Kind::Done) << 5;
        QTest::newRow("confirm") << QByteArray("confirm\t12\n") << int(SyncReport::Kind::Confirm) << 12;
        QTest::newRow("failed") << QByteArray("failed\t1\tthe server cannot be reached\n")
                                << int(SyncReport::Kind::Failed) << 0;
        QTest::newRow("nothing") << QByteArray() << int(SyncReport::Kind::Failed) << 0;
    }
    void reportsReadAsTheProgramWritesThem()
    {
        QFETCH(QByteArray, output);
        QFETCH(int, kind);
        QFETCH(int, removed);
        const SyncReport report = parseSyncReport(output, 1);
        QCOMPARE(int(report.kind), kind);
        QCOMPARE(report.removed, removed);
    }
};

QTEST_MAIN(SyncWindowTest)
#include "test_syncwindow.moc"
