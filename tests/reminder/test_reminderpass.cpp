// Reminder's whole run in-process: which birthdays are due, what is written
// back, the sound, the messages, and the merge with what Gladwick saved
// while the windows were open.
#include "desktop/appconfig.h"
#include "reminderfixture.h"

#include <QDir>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSemaphore>
#include <QThreadPool>

using reminderfixture::person;
using reminderfixture::Run;
using reminderfixture::slotText;
using Box = testsupport::FakeDesktopServices::Box;

class TestReminderPass : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leadTime_data();
    void leadTime();
    void dueRule_data();
    void dueRule();
    void dueEntriesInTableOrder();
    void birthdayOnAnotherDay_data();
    void birthdayOnAnotherDay();
    void belated_data();
    void belated();
    void belatedDismissal();
    void belatedWithoutAYear();
    void sound_data();
    void sound();
    void soundOutputOpensForTheFirstWindow_data();
    void soundOutputOpensForTheFirstWindow();
    void emptyList();
    void dismissal_data();
    void dismissal();
    void position_data();
    void position();
    void picture();
    void fatal_data();
    void fatal();
    void cannotWriteAtEnd_data();
    void cannotWriteAtEnd();
    void mergeWithFilesSavedMeanwhile();
    void identicalEntriesDismissedApart();
    void filesGoneAtEnd();
    void hover_data();
    void hover();
};

void TestReminderPass::leadTime_data()
{
    QTest::addColumn<QString>("leadTimeIndex");
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<bool>("due");

    QTest::newRow("10 days, today") << "6" << 0 << true;
    QTest::newRow("10 days, in 10") << "6" << 10 << true;
    QTest::newRow("10 days, in 11") << "6" << 11 << false;
    QTest::newRow("0 days, today") << "0" << 0 << true;
    QTest::newRow("0 days, tomorrow") << "0" << 1 << false;
    QTest::newRow("20 days, in 20") << "8" << 20 << true;
    QTest::newRow("index 9, today") << "9" << 0 << true;
    QTest::newRow("index 9, tomorrow") << "9" << 1 << false;
    QTest::newRow("not a number, today") << "ten" << 0 << true;
    QTest::newRow("not a number, tomorrow") << "ten" << 1 << false;
    QTest::newRow("yesterday, a year away") << "8" << -1 << false;
}

void TestReminderPass::leadTime()
{
    QFETCH(QString, leadTimeIndex);
    QFETCH(int, daysLeft);
    QFETCH(bool, due);

    // A due entry is still armed; one outside the lead time was dismissed
    // for its last birthday and must be armed again.
    Run run;
    run.settings[gw::Settings::LeadTimeIndex] = leadTimeIndex.toStdString();
    run.write(reminderfixture::listOf({person("Ada", daysLeft, due ? "1" : "0")}));
    QCOMPARE(run.run(), 0);

    QCOMPARE(run.shownNames, due ? QStringList{"Ada"} : QStringList{});
    QCOMPARE(run.listAfter().entries.at(0).remindArmed, "1");
    QVERIFY(run.desktop.messages.isEmpty());
    QVERIFY(run.planAgrees());
}

void TestReminderPass::dueRule_data()
{
    QTest::addColumn<QString>("remindOn");
    QTest::addColumn<QString>("armed");
    QTest::addColumn<bool>("shown");

    QTest::newRow("on and armed") << "1"
                                  << "1" << true;
    QTest::newRow("reminders off") << "0"
                                   << "1" << false;
    QTest::newRow("dismissed") << "1"
                               << "0" << false;
    QTest::newRow("on written 01") << "01"
                                   << "1" << false;
    QTest::newRow("armed written 1 and blank") << "1"
                                               << "1 " << false;
    QTest::newRow("both empty") << ""
                                << "" << false;
}

void TestReminderPass::dueRule()
{
    QFETCH(QString, remindOn);
    QFETCH(QString, armed);
    QFETCH(bool, shown);

    Run run;
    run.answer = [](gw::ReminderWindow &w) { reminderfixture::pressOk(w, true); };
    run.write(reminderfixture::listOf({person("Ada", 3, armed.toStdString(), remindOn.toStdString())}));
    run.run();

    QCOMPARE(run.shownNames.size(), shown ? 1 : 0);
    QVERIFY(run.planAgrees());
    // Ticked when shown; otherwise a due entry is left exactly as it was.
    QCOMPARE(run.listAfter().entries.at(0).remindArmed, shown ? "0" : armed.toStdString());
}

void TestReminderPass::dueEntriesInTableOrder()
{
    Run run;
    run.settings[gw::Settings::SoundOn] = "1";
    QList<bool> earlierDismissed;
    run.answer = [&](gw::ReminderWindow &w) {
        earlierDismissed << run.shownNames.size();
        reminderfixture::pressOk(w, false);
    };
    run.write(reminderfixture::listOf(
        {person("Cleo", 5), person("Bert", 12), person("Ada", 0), person("Dora", 10)}));
    run.run();

    QCOMPARE(run.shownNames, (QStringList{"Cleo", "Ada", "Dora"}));
    // The sound starts anew for every window and plays while it is open.
    QCOMPARE(run.sound.made, 1);
    QCOMPARE(run.sound.initialised, 1);
    QCOMPARE(run.sound.loads, (QStringList{"/sounds/tada.ogg", "/sounds/tada.ogg", "/sounds/tada.ogg"}));
    QCOMPARE(run.playingWhenShown, (QList<bool>{true, true, true}));
    QCOMPARE(run.sound.stops, 3);
    QVERIFY(!run.sound.playing);
}

void TestReminderPass::birthdayOnAnotherDay_data()
{
    QTest::addColumn<QStringList>("birthDate");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("ageLine");

    // The age reached on the day the birthday is counted, not the plain date's.
    QTest::newRow("29 February, the day before, common")
        << QStringList{"29", "2", "2000"} << QDate(2023, 2, 27) << "S87 23";
    QTest::newRow("29 February on 28 February, common")
        << QStringList{"29", "2", "2000"} << QDate(2023, 2, 28) << "S87 23";
    QTest::newRow("29 February on 28 February, leap")
        << QStringList{"29", "2", "2000"} << QDate(2024, 2, 28) << "S87 24";
    QTest::newRow("29 February on 29 February, leap")
        << QStringList{"29", "2", "2000"} << QDate(2024, 2, 29) << "S87 24";
    QTest::newRow("31 April on 30 April") << QStringList{"31", "4", "2000"} << QDate(2024, 4, 30) << "S87 24";
    // Without a year there is no age to tell: no line, never "turns 0" or the current year.
    QTest::newRow("no year, on the day") << QStringList{"15", "6", ""} << QDate(2024, 6, 15) << "no line";
    QTest::newRow("no year, 29 February on 28 February, common")
        << QStringList{"29", "2", ""} << QDate(2023, 2, 28) << "no line";
    QTest::newRow("a year without digits, tomorrow")
        << QStringList{"16", "6", "?"} << QDate(2024, 6, 15) << "no line";
}

void TestReminderPass::birthdayOnAnotherDay()
{
    QFETCH(QStringList, birthDate);
    QFETCH(QDate, day);
    QFETCH(QString, ageLine);

    gw::BirthdayEntry e = person("Ada", 0);
    e.birthDay = birthDate.at(0).toStdString();
    e.birthMonth = birthDate.at(1).toStdString();
    e.birthYear = birthDate.at(2).toStdString();
    Run run;
    run.day = day;
    run.write(reminderfixture::listOf({e}));
    QCOMPARE(run.run(), 0);
    QCOMPARE(run.shownAgeLines, QStringList{ageLine});
}

void TestReminderPass::belated_data()
{
    QTest::addColumn<int>("lastRunDaysAgo"); // 0: no run recorded
    QTest::addColumn<bool>("belatedOn");
    QTest::addColumn<QList<int>>("birthdays"); // days from today, one entry each ("P<days>")
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("daysLines");
    QTest::addColumn<QStringList>("ageLines");

    // Born in 1990; today is 15 June 2024, the lead time 10 days.
    QTest::newRow("last run 3 days ago, birthday 2 days ago")
        << 3 << true << QList<int>{-2} << QStringList{"P-2"} << QStringList{"The birthday was 2 days ago."}
        << QStringList{"Turned 34"};
    QTest::newRow("yesterday") << 2 << true << QList<int>{-1} << QStringList{"P-1"}
                               << QStringList{"The birthday was yesterday."} << QStringList{"Turned 34"};
    QTest::newRow("last run yesterday: none")
        << 1 << true << QList<int>{-1, -2} << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("20 days off: only the last 14")
        << 20 << true << QList<int>{-15, -14, -3} << QStringList{"P-14", "P-3"}
        << QStringList{"The birthday was 14 days ago.", "The birthday was 3 days ago."}
        << QStringList{"Turned 34", "Turned 34"};
    QTest::newRow("first run: none") << 0 << true << QList<int>{-2} << QStringList{} << QStringList{}
                                     << QStringList{};
    QTest::newRow("the option off: none")
        << 3 << false << QList<int>{-2} << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("after the due ones") << 5 << true << QList<int>{-2, 3, 0} << QStringList{"P3", "P0", "P-2"}
                                        << QStringList{"S91 3 S92", "S89", "The birthday was 2 days ago."}
                                        << QStringList{"S87 34", "S87 34", "Turned 34"};
}

void TestReminderPass::belated()
{
    QFETCH(int, lastRunDaysAgo);
    QFETCH(bool, belatedOn);
    QFETCH(QList<int>, birthdays);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, daysLines);
    QFETCH(QStringList, ageLines);

    Run run;
    gw::BirthdayList list;
    for (const int days : birthdays)
        list.entries.push_back(person("P" + std::to_string(days), days));
    run.write(list);
    {
        gw::AppConfig config(run.appConfigPath());
        if (lastRunDaysAgo > 0)
            QVERIFY(config.setReminderLastRun(reminderfixture::today.addDays(-lastRunDaysAgo)));
        QVERIFY(config.setBelatedReminders(belatedOn));
    }
    QCOMPARE(run.run(), 0);
    QCOMPARE(run.shownNames, shown);
    QCOMPARE(run.shownDaysLines, daysLines);
    QCOMPARE(run.shownAgeLines, ageLines);
    QVERIFY(run.planAgrees());
    QCOMPARE(gw::AppConfig(run.appConfigPath()).reminderLastRun(), reminderfixture::today);
}

void TestReminderPass::belatedDismissal()
{
    // Ticked on a belated reminder: dismissed like any; a dismissed entry is not belated.
    Run run;
    run.write(reminderfixture::listOf({person("Ada", -2), person("Bo", -2, "0")}));
    QVERIFY(gw::AppConfig(run.appConfigPath()).setReminderLastRun(reminderfixture::today.addDays(-4)));
    run.answer = [](gw::ReminderWindow &w) { reminderfixture::pressOk(w, true); };
    QCOMPARE(run.run(), 0);
    QCOMPARE(run.shownNames, QStringList{"Ada"});
    QCOMPARE(run.listAfter().entries.at(0).remindArmed, "0");
    // Outside the lead time the next run arms it again for the coming birthday, without a window.
    Run next;
    next.write(run.listAfter());
    QVERIFY(gw::AppConfig(next.appConfigPath()).setReminderLastRun(reminderfixture::today));
    QCOMPARE(next.run(), 0);
    QCOMPARE(next.shownNames, QStringList{});
    QCOMPARE(next.listAfter().entries.at(0).remindArmed, "1");
}

void TestReminderPass::belatedWithoutAYear()
{
    Run run;
    gw::BirthdayEntry missed = person("Missed", -2);
    gw::BirthdayEntry due = person("Due", 0);
    missed.birthYear.clear();
    due.birthYear.clear();
    run.write(reminderfixture::listOf({missed, due}));
    QVERIFY(gw::AppConfig(run.appConfigPath()).setReminderLastRun(reminderfixture::today.addDays(-3)));
    QCOMPARE(run.run(), 0);
    QCOMPARE(run.shownNames, (QStringList{"Due", "Missed"}));
    QCOMPARE(run.shownDaysLines, (QStringList{"S89", "The birthday was 2 days ago."}));
    QCOMPARE(run.shownAgeLines, (QStringList{"no line", "no line"}));
}

void TestReminderPass::sound_data()
{
    QTest::addColumn<QString>("soundOn");
    QTest::addColumn<bool>("outputStarts");
    QTest::addColumn<bool>("fileLoads");
    QTest::addColumn<bool>("initialised");
    QTest::addColumn<bool>("plays");
    QTest::addColumn<bool>("outputMessage");

    QTest::newRow("on") << "1" << true << true << true << true << false;
    QTest::newRow("on, read as a number") << " +1 loud" << true << true << true << true << false;
    QTest::newRow("on, sound file missing") << "1" << true << false << true << false << false;
    QTest::newRow("off") << "0" << true << true << false << false << false;
    QTest::newRow("2 is not on") << "2" << true << true << false << false << false;
    QTest::newRow("on, no sound output") << "1" << false << true << true << false << true;
}

void TestReminderPass::sound()
{
    QFETCH(QString, soundOn);
    QFETCH(bool, outputStarts);
    QFETCH(bool, fileLoads);
    QFETCH(bool, initialised);
    QFETCH(bool, plays);
    QFETCH(bool, outputMessage);

    Run run;
    run.settings[gw::Settings::SoundOn] = soundOn.toStdString();
    run.sound.initialiseSucceeds = outputStarts;
    run.sound.loadSucceeds = fileLoads;
    run.answer = [](gw::ReminderWindow &w) { reminderfixture::pressOk(w, true); };
    run.write(reminderfixture::listOf({person("Ada", 0)}));
    run.run();

    QCOMPARE(run.sound.initialised, initialised ? 1 : 0);
    QCOMPARE(run.playingWhenShown, QList<bool>{plays});
    QCOMPARE(run.sound.stops, plays ? 1 : 0);
    const QList<Box> expected = outputMessage ? QList<Box>{{slotText(0), slotText(84), true}} : QList<Box>{};
    QCOMPARE(run.desktop.messages, expected);
    // With or without sound the reminder is shown and its answer kept.
    QCOMPARE(run.shownNames, QStringList{"Ada"});
    QCOMPARE(run.listAfter().entries.at(0).remindArmed, "0");
}

void TestReminderPass::soundOutputOpensForTheFirstWindow_data()
{
    QTest::addColumn<int>("due");
    QTest::addColumn<bool>("outputStarts");
    QTest::addColumn<int>("initialised");
    QTest::addColumn<bool>("outputMessage");

    QTest::newRow("nothing due, no output") << 0 << false << 0 << false;
    QTest::newRow("nothing due") << 0 << true << 0 << false;
    QTest::newRow("three due, no output") << 3 << false << 1 << true;
    QTest::newRow("three due") << 3 << true << 1 << false;
}

void TestReminderPass::soundOutputOpensForTheFirstWindow()
{
    QFETCH(int, due);
    QFETCH(bool, outputStarts);
    QFETCH(int, initialised);
    QFETCH(bool, outputMessage);

    Run run;
    run.settings[gw::Settings::SoundOn] = "1";
    run.sound.initialiseSucceeds = outputStarts;
    run.answer = [](gw::ReminderWindow &w) { reminderfixture::pressOk(w, false); };
    QList<int> windowsBeforeMessage;
    run.desktop.onBox = [&](const Box &) { windowsBeforeMessage << int(run.shownNames.size()); };
    // One not due (100 days away) before the due ones.
    gw::BirthdayList list = reminderfixture::listOf({person("Later", 100)});
    for (int i = 0; i < due; ++i)
        list.entries.push_back(person("Due" + std::to_string(i), 0));
    run.write(list);
    QCOMPARE(run.run(), 0);

    QCOMPARE(run.shownNames.size(), due);
    QCOMPARE(run.sound.made, initialised);
    QCOMPARE(run.sound.initialised, initialised);
    const QList<Box> expected = outputMessage ? QList<Box>{{slotText(0), slotText(84), true}} : QList<Box>{};
    QCOMPARE(run.desktop.messages, expected);
    if (outputMessage)
        QCOMPARE(windowsBeforeMessage, QList<int>{0});
    QCOMPARE(run.sound.plays, outputStarts ? due : 0);
}

void TestReminderPass::emptyList()
{
    Run run;
    run.settings[gw::Settings::ReminderWindowX] = "40";
    run.settings[gw::Settings::ReminderWindowY] = "99999";
    run.write({});
    testsupport::writeBytes(run.listPath(), "0");
    const QByteArray settingsBefore = testsupport::readBytes(run.settingsPath());
    QCOMPARE(run.run(), 0);

    QVERIFY(run.shownNames.isEmpty());
    QVERIFY(run.desktop.messages.isEmpty());
    QCOMPARE(testsupport::readBytes(run.listPath()), "0\r\n");
    // No window, no position: the stored one stays.
    QCOMPARE(testsupport::readBytes(run.settingsPath()), settingsBefore);
}

void TestReminderPass::dismissal_data()
{
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("armed");

    QTest::newRow("OK, ticked") << true << false << "0";
    QTest::newRow("OK, not ticked") << false << false << "1";
    QTest::newRow("close box, ticked") << true << true << "0";
    QTest::newRow("close box, not ticked") << false << true << "1";
}

void TestReminderPass::dismissal()
{
    QFETCH(bool, tick);
    QFETCH(bool, closeBox);
    QFETCH(QString, armed);

    Run run;
    bool stayedOnScreen = false;
    run.answer = [&](gw::ReminderWindow &w) {
        if (tick)
            reminderfixture::tickBox(w);
        if (closeBox)
            w.close();
        else
            QTest::mouseClick(reminderfixture::named<QPushButton>(w, "okButton"), Qt::LeftButton);
        stayedOnScreen = w.isVisible() && w.isDismissed();
    };
    run.write(reminderfixture::listOf({person("Ada", 2), person("Bert", 40, "0")}));
    run.run();

    QVERIFY(stayedOnScreen);
    const gw::BirthdayList after = run.listAfter();
    QCOMPARE(after.entries.at(0).remindArmed, armed.toStdString());
    QCOMPARE(after.entries.at(1).remindArmed, "1");
}

void TestReminderPass::position_data()
{
    QTest::addColumn<QString>("storedX");
    QTest::addColumn<QString>("storedY");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("writtenX");
    QTest::addColumn<QString>("writtenY");

    QTest::newRow("both 99999") << "99999"
                                << "99999" << true << QPoint() << ""
                                << "";
    QTest::newRow("x 99999") << "99999"
                             << "40" << false << QPoint(99999, 40) << "99999"
                             << "40";
    QTest::newRow("y 99999") << "60"
                             << "99999" << false << QPoint(60, 99999) << "60"
                             << "99999";
    QTest::newRow("numbers") << "60"
                             << "40" << false << QPoint(60, 40) << "60"
                             << "40";
    QTest::newRow("read as numbers") << " 60px"
                                     << "$28" << false << QPoint(60, 40) << "60"
                                     << "40";
    QTest::newRow("32-bit extremes") << "-2147483648"
                                     << "2147483647" << false << QPoint(-2147483648, 2147483647) << "0"
                                     << "2147483647";
    QTest::newRow("minimised") << "-32000"
                               << "-32000" << false << QPoint(-32000, -32000) << "0"
                               << "0";
}

void TestReminderPass::position()
{
    QFETCH(QString, storedX);
    QFETCH(QString, storedY);
    QFETCH(bool, centred);
    QFETCH(QPoint, at);
    QFETCH(QString, writtenX);
    QFETCH(QString, writtenY);

    Run run;
    run.settings[gw::Settings::ReminderWindowX] = storedX.toStdString();
    run.settings[gw::Settings::ReminderWindowY] = storedY.toStdString();
    QList<QPoint> positions;
    run.answer = [&](gw::ReminderWindow &w) {
        if (centred) {
            // The frame, title bar and all, sits in the middle of the work area.
            const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
            const QRect frame = w.frameGeometry();
            at = screen.center() - QPoint(frame.width() / 2, frame.height() / 2);
            writtenX = QString::number(at.x());
            writtenY = QString::number(at.y());
        }
        positions << w.pos();
        reminderfixture::pressOk(w, false);
    };
    // Every window of the run opens at the position read at start.
    run.write(reminderfixture::listOf({person("Ada", 1), person("Bert", 2)}));
    run.run();

    QCOMPARE(positions, (QList<QPoint>{at, at}));
    const gw::Settings after = run.settingsAfter();
    QCOMPARE(after[gw::Settings::ReminderWindowX], writtenX.toStdString());
    QCOMPARE(after[gw::Settings::ReminderWindowY], writtenY.toStdString());
    QCOMPARE(after[gw::Settings::LanguageName], "Test");
}

void TestReminderPass::picture()
{
    Run run;
    const QString own = run.dir.path() + "/pictures/Ada.png";
    QDir().mkpath(run.dir.path() + "/pictures");
    Run::solid(40, 80, Qt::green).save(own);
    const QString brokenData = run.dir.path() + "/nothing-here";

    auto withPicture = [](const std::string &name, const QString &path) {
        gw::BirthdayEntry e = person(name, 1);
        e.picturePath = path.toStdString();
        return e;
    };
    run.write(reminderfixture::listOf({
        withPicture("own", own),
        withPicture("no picture", ""),
        withPicture("letter case differs", run.dir.path() + "/pictures/ada.png"),
        withPicture("folder missing", "/no/such/folder/x.png"),
        withPicture("own again", own),
    }));
    QList<QImage> shown;
    // The picture follows the window once decoded.
    run.answer = [&](gw::ReminderWindow &w) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        shown << reminderfixture::named<QLabel>(w, "pictureBox")->pixmap().toImage();
        reminderfixture::pressOk(w, false);
    };
    run.run();

    const QList<QColor> expected = {Qt::green, Qt::red, Qt::blue, Qt::blue, Qt::green};
    QCOMPARE(shown.size(), expected.size());
    for (int k = 0; k < shown.size(); ++k) {
        QCOMPARE(shown[k].size(), QSize(117, 117));
        QCOMPARE(shown[k].pixelColor(58, 58), expected[k]);
    }

    // Nothing can be loaded: the first window's box is empty, later ones
    // keep the picture of the window before.
    Run broken;
    broken.settings[gw::Settings::DataFolder] = brokenData.toStdString();
    QDir().mkpath(brokenData + "/language");
    QFile::copy(broken.dataFolder() + "/language/Test.txt", brokenData + "/language/Test.txt");
    broken.write(reminderfixture::listOf({withPicture("gone", "/no/x.png"), withPicture("own", own),
                                          withPicture("none", ""), withPicture("gone", "")}));
    shown.clear();
    broken.answer = run.answer;
    broken.run();
    QCOMPARE(shown.size(), 4);
    QVERIFY(shown[0].isNull());
    QCOMPARE(shown[1].pixelColor(58, 58), QColor(Qt::green));
    QCOMPARE(shown[2].pixelColor(58, 58), QColor(Qt::green));
    QCOMPARE(shown[3].pixelColor(58, 58), QColor(Qt::green));

    // A picture that is not decoded by the deadline is shown as missing, and
    // the window does not wait for it.
    Run slow;
    slow.pictureDeadline = std::chrono::milliseconds(0);
    const QString large = slow.dir.path() + "/large.png";
    QImage big(3000, 3000, QImage::Format_RGB32);
    big.fill(Qt::green);
    QVERIFY(big.save(large));
    slow.write(reminderfixture::listOf({withPicture("own", large)}));
    shown.clear();
    slow.answer = run.answer;
    slow.run();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].pixelColor(58, 58), QColor(Qt::blue));

    // A decode held up on its worker: the window is there at once with an
    // empty box (waiting for the decode, it would show the missing picture
    // after the deadline), and the picture fills in when decoded.
    Run held;
    held.write(reminderfixture::listOf({withPicture("own", own)}));
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore release;
    pool->start([&release] { release.acquire(); });
    QList<bool> emptyAtFirst;
    shown.clear();
    held.answer = [&](gw::ReminderWindow &w) {
        QLabel *box = reminderfixture::named<QLabel>(w, "pictureBox");
        emptyAtFirst << box->pixmap().isNull();
        release.release();
        QTRY_VERIFY(!box->pixmap().isNull());
        shown << box->pixmap().toImage();
        reminderfixture::pressOk(w, false);
    };
    held.run();
    if (emptyAtFirst.isEmpty())
        release.release();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    QCOMPARE(emptyAtFirst, QList<bool>{true});
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].pixelColor(58, 58), QColor(Qt::green));
}

void TestReminderPass::fatal_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("settings missing") << "settings"
                                      << "ERROR"
                                      << "COULDNT FIND: <settings>";
    QTest::newRow("language missing") << "language"
                                      << "ERROR"
                                      << "Couldn't find: '<data>/language/Klingon.txt'";
    QTest::newRow("font 0") << "font 0"
                            << "S0"
                            << "S1";
    QTest::newRow("font 1") << "font 1"
                            << "S0"
                            << "S82";
    QTest::newRow("font 2") << "font 2"
                            << "S0"
                            << "S2";
    QTest::newRow("font 3") << "font 3"
                            << "S0"
                            << "S83";
    QTest::newRow("list missing") << "list"
                                  << "S0"
                                  << "S6";
    QTest::newRow("list too long to hold") << "501"
                                           << "S0"
                                           << "S6";
    QTest::newRow("list of -1 entries") << "-1"
                                        << "S0"
                                        << "S6";
    // Read as 0 or 1 entries, the list would be written back without its people.
    QTest::newRow("list of 2^32 entries") << "4294967296"
                                          << "S0"
                                          << "S6";
    QTest::newRow("list of 2^32 + 1 entries") << "4294967297"
                                              << "S0"
                                              << "S6";
    QTest::newRow("list of 0 entries, one after") << "0"
                                                  << "S0"
                                                  << "S6";
}

void TestReminderPass::fatal()
{
    QFETCH(QString, what);
    QFETCH(QString, title);
    QFETCH(QString, text);

    Run run;
    run.settings[gw::Settings::SoundOn] = "1";
    if (what == "language")
        run.settings[gw::Settings::LanguageName] = "Klingon";
    QStringList fontsAsked;
    run.makeFont = [&](const QString &face, int size, bool bold, bool underline) -> std::optional<QFont> {
        fontsAsked << QStringLiteral("%1 %2%3%4")
                          .arg(face)
                          .arg(size)
                          .arg(bold ? " bold" : "")
                          .arg(underline ? " underlined" : "");
        if (what == QStringLiteral("font %1").arg(fontsAsked.size() - 1))
            return std::nullopt;
        return QFont(face, size);
    };
    run.write(reminderfixture::listOf({person("Ada", 0)}));
    if (what == "settings")
        QFile::remove(run.settingsPath());
    if (what == "list")
        QFile::remove(run.listPath());
    if (what == "501" || what == "-1" || what == "4294967296" || what == "4294967297" || what == "0")
        testsupport::writeBytes(run.listPath(), what.toUtf8() + "\r\nAda");
    const QByteArray settingsBefore = testsupport::readBytes(run.settingsPath());
    const QByteArray listBefore = testsupport::readBytes(run.listPath());

    QCOMPARE(run.run(), 0);

    text.replace("<settings>", run.settingsPath()).replace("<data>", run.dataFolder());
    QCOMPARE(run.desktop.messages, (QList<Box>{{title, text, true}}));
    QVERIFY(run.shownNames.isEmpty());
    QCOMPARE(run.sound.initialised, 0);
    QCOMPARE(testsupport::readBytes(run.settingsPath()), settingsBefore);
    QCOMPARE(testsupport::readBytes(run.listPath()), listBefore);
    if (what.startsWith("font 3") || what == "list")
        QCOMPARE(fontsAsked, (QStringList{"Arial 15 bold underlined", "Arial 11 bold", "Arial 8 bold",
                                          "Courier New 42 bold"}));
}

void TestReminderPass::cannotWriteAtEnd_data()
{
    QTest::addColumn<bool>("listBlocked");
    QTest::addColumn<QString>("text");

    QTest::newRow("list") << true << "S5";
    QTest::newRow("settings") << false << "S4";
}

void TestReminderPass::cannotWriteAtEnd()
{
    QFETCH(bool, listBlocked);
    QFETCH(QString, text);

    // A folder where the file was: it can neither be read nor replaced.
    Run run;
    run.settings[gw::Settings::ReminderWindowX] = "70";
    run.settings[gw::Settings::ReminderWindowY] = "80";
    const QString blocked = listBlocked ? run.listPath() : run.settingsPath();
    run.answer = [&](gw::ReminderWindow &w) {
        QFile::remove(blocked);
        QDir().mkpath(blocked + "/x");
        reminderfixture::pressOk(w, true);
    };
    run.write(reminderfixture::listOf({person("Ada", 0)}));
    run.run();

    QCOMPARE(run.desktop.messages, (QList<Box>{{"S0", text, true}}));
    if (listBlocked) {
        // The settings are written all the same.
        QCOMPARE(run.settingsAfter()[gw::Settings::ReminderWindowX], "70");
    } else {
        QCOMPARE(run.listAfter().entries.at(0).remindArmed, "0");
    }
    QVERIFY(QFileInfo(blocked).isDir());
}

void TestReminderPass::mergeWithFilesSavedMeanwhile()
{
    Run run;
    run.settings[gw::Settings::ReminderWindowX] = "70";
    run.settings[gw::Settings::ReminderWindowY] = "80";
    run.write(reminderfixture::listOf(
        {person("Ada", 0), person("Bert", 30, "0"), person("Cleo", 2), person("Dora", 50, "0")}));

    // While the window is open, Gladwick saves: a new entry in front, Ada's
    // gift ideas changed, Cleo moved to another day, Dora deleted; and an
    // option changed in the settings.
    gw::BirthdayList saved;
    gw::Settings savedSettings = run.settings;
    run.answer = [&](gw::ReminderWindow &w) {
        if (reminderfixture::named<QLabel>(w, "nameLine")->text() == "Ada") {
            gw::BirthdayEntry ada = person("Ada", 0);
            ada.giftIdeas = "a kite";
            gw::BirthdayEntry cleo = person("Cleo", 3);
            cleo.remindArmed = "1";
            saved = reminderfixture::listOf({person("Eve", 60, "0"), ada, person("Bert", 30, "0"), cleo});
            testsupport::writeBytes(run.listPath(), QByteArray::fromStdString(gw::formatList(saved)));
            savedSettings[gw::Settings::SoundOn] = "1";
            savedSettings[gw::Settings::ThemeColour] = "65280";
            savedSettings[gw::Settings::ReminderWindowX] = "5";
            testsupport::writeBytes(run.settingsPath(),
                                    QByteArray::fromStdString(gw::formatSettingsReminder(savedSettings)));
        }
        reminderfixture::pressOk(w, true);
    };
    run.run();
    QCOMPARE(run.shownNames, (QStringList{"Ada", "Cleo"}));

    // Ada dismissed, Bert armed again; Eve and Cleo (no longer the entry
    // that was shown) untouched; Dora stays deleted.
    gw::BirthdayList expected = saved;
    expected.entries[1].remindArmed = "0";
    expected.entries[2].remindArmed = "1";
    QCOMPARE(testsupport::readBytes(run.listPath()), QByteArray::fromStdString(gw::formatList(expected)));

    savedSettings[gw::Settings::ReminderWindowX] = "70";
    savedSettings[gw::Settings::ReminderWindowY] = "80";
    QCOMPARE(testsupport::readBytes(run.settingsPath()),
             QByteArray::fromStdString(gw::formatSettingsReminder(savedSettings)));
}

void TestReminderPass::identicalEntriesDismissedApart()
{
    Run run;
    run.write(reminderfixture::listOf({person("Ada", 1), person("Ada", 1)}));
    int shown = 0;
    run.answer = [&](gw::ReminderWindow &w) {
        // Only the second window is ticked.
        reminderfixture::pressOk(w, ++shown == 2);
        if (shown == 1) {
            // The file is rewritten meanwhile with the same two entries.
            testsupport::writeBytes(run.listPath(), testsupport::readBytes(run.listPath()));
        }
    };
    run.run();
    QCOMPARE(shown, 2);
    const gw::BirthdayList after = run.listAfter();
    QCOMPARE(after.entryCount(), 2);
    QCOMPARE(after.entries[0].remindArmed, "1");
    QCOMPARE(after.entries[1].remindArmed, "0");
}

void TestReminderPass::filesGoneAtEnd()
{
    // Files that cannot be read at the end are written from what was read at start.
    Run run;
    run.settings[gw::Settings::ReminderWindowX] = "70";
    run.settings[gw::Settings::ReminderWindowY] = "80";
    const gw::BirthdayList list = reminderfixture::listOf({person("Ada", 0), person("Bert", 30, "0")});
    run.write(list);
    run.answer = [&](gw::ReminderWindow &w) {
        QFile::remove(run.listPath());
        QFile::remove(run.settingsPath());
        reminderfixture::pressOk(w, true);
    };
    run.run();

    gw::BirthdayList expected = list;
    expected.entries[0].remindArmed = "0";
    expected.entries[1].remindArmed = "1";
    QCOMPARE(run.listAfter(), expected);
    QCOMPARE(run.settingsAfter(), run.settings);
    QVERIFY(run.desktop.messages.isEmpty());
}

void TestReminderPass::hover_data()
{
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("inside");

    QTest::newRow("(6,196)") << QPoint(6, 196) << true;
    QTest::newRow("(314,234)") << QPoint(314, 234) << true;
    QTest::newRow("(5,196)") << QPoint(5, 196) << false;
    QTest::newRow("(315,200)") << QPoint(315, 200) << false;
    QTest::newRow("(100,195)") << QPoint(100, 195) << false;
    QTest::newRow("(100,235)") << QPoint(100, 235) << false;
    QTest::newRow("outside the window") << QPoint(-20, 200) << false;
}

void TestReminderPass::hover()
{
    QFETCH(QPoint, at);
    QFETCH(bool, inside);

    Run run;
    run.settings[gw::Settings::ReminderWindowX] = "10";
    run.settings[gw::Settings::ReminderWindowY] = "10";
    QColor shown;
    QColor colour;
    QColor left;
    run.answer = [&](gw::ReminderWindow &w) {
        // The link starts dark red with the pointer elsewhere.
        shown = reminderfixture::named<QLabel>(w, "giftLink")->palette().color(QPalette::WindowText);
        gw::HoverHighlight &hover = run.program->hover();
        hover.cursorPosition = [&] { return w.mapToGlobal(at); };
        QEnterEvent enter{QPointF(), QPointF(), QPointF()};
        QCoreApplication::sendEvent(w.windowHandle(), &enter);
        colour = reminderfixture::named<QLabel>(w, "giftLink")->palette().color(QPalette::WindowText);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(w.windowHandle(), &leave);
        left = reminderfixture::named<QLabel>(w, "giftLink")->palette().color(QPalette::WindowText);
        reminderfixture::pressOk(w, false);
    };
    run.write(reminderfixture::listOf({person("Ada", 0)}));
    run.run();

    QCOMPARE(shown, QColor(120, 40, 40));
    QCOMPARE(colour, inside ? QColor(50, 140, 50) : QColor(120, 40, 40));
    QCOMPARE(left, QColor(120, 40, 40));
}

QTEST_MAIN(TestReminderPass)
#include "test_reminderpass.moc"
