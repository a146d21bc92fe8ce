// The "Remind me of birthdays I missed" tick of the first menu: on by
// default, kept in gladwick.conf, which only its first change creates.
#include "appfixture.h"
#include "desktop/appconfig.h"
#include "gladwick/mainwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTest>

using namespace appfixture;

class TestBelatedOption : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tickKeptInAppConfig();
};

void TestBelatedOption::tickKeptInAppConfig()
{
    Profile profile;
    ProgramFolder program;
    testsupport::FakeDesktopServices desktop;
    prepareProfile(profile, program, {}, {});
    const QString conf = gw::AppConfig::ofProfile(profile.layout()).path();
    {
        gw::GladwickApp app(optionsFor(program, desktop, {24, 12, 2026}));
        QVERIFY(app.startUp());
        auto *action = app.mainWindow()->findChild<QAction *>(QStringLiteral("belatedRemindersAction"));
        QVERIFY(action);
        QVERIFY(action->isVisible());
        QVERIFY(action->isCheckable());
        QCOMPARE(action->text(), QString("Remind me of birthdays I missed"));
        QVERIFY(action->isChecked());
        QVERIFY(!QFileInfo::exists(conf));

        action->trigger();
        QVERIFY(!action->isChecked());
        QCOMPARE(gw::AppConfig(conf).belatedReminders(), false);
        QVERIFY2(testsupport::readBytes(conf).contains("belated=false"),
                 testsupport::readBytes(conf).constData());
    }
    // The next start shows what was chosen.
    gw::GladwickApp again(optionsFor(program, desktop, {24, 12, 2026}));
    QVERIFY(again.startUp());
    auto *action = again.mainWindow()->findChild<QAction *>(QStringLiteral("belatedRemindersAction"));
    QVERIFY(!action->isChecked());
    action->trigger();
    QVERIFY(action->isChecked());
    QCOMPARE(gw::AppConfig(conf).belatedReminders(), true);
    QVERIFY(desktop.messages.isEmpty());

    // A picture of the menu, to look at.
    auto *menu = again.mainWindow()->findChild<QMenu *>(QStringLiteral("mainMenu"));
    menu->popup(QPoint(0, 0));
    QTest::qWait(50);
    QDir().mkpath(QStringLiteral(GLADWICK_BUILD_DIR) + "/renders");
    QVERIFY(menu->grab().save(QStringLiteral(GLADWICK_BUILD_DIR) + "/renders/main-menu-belated.png"));
    menu->hide();
}

QTEST_MAIN(TestBelatedOption)
#include "test_belatedoption.moc"
