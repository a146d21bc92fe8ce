// The checker's main window and About window, offscreen.

#include "fakecheckerdesktop.h"
#include "httptestserver.h"

#include "revscout/aboutwindow.h"
#include "revscout/checkerwindow.h"
#include "revscout/httpfetch.h"

#include "testsupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

using namespace gw::revscout;

namespace {

enum Arrangement { BeforeCheck, FoundWithoutChanges, FoundWithChanges };

using Geometries = QMap<QString, QRect>;

struct Fixture {
    CheckerSession session;
    FakeDesktop desktop;
    FontsResult fonts = createCheckerFonts();
    std::unique_ptr<CheckerWindow> window;

    explicit Fixture(const QString &language = QStringLiteral("English"))
    {
        const auto table = loadTable<51>(
            QString(testsupport::sourceDir() + "/data/revscout/language/" + language + ".txt").toStdString());
        if (table)
            session.language = *table;
        session.pacing = Pacing::none();
        session.local[local::productName] = "Gladwick";
        session.local[local::installedVersion] = "102";
        // Nothing listens on port 1 of the loopback: a check there stops with code 1 at once.
        session.local[local::versionFileAddress] = "http://127.0.0.1:1/version.txt";
    }

    CheckerWindow &open()
    {
        window = std::make_unique<CheckerWindow>(session, desktop, fonts.fonts, loadBanner());
        return *window;
    }

    void found(Arrangement arrangement)
    {
        session.published[published::version] = "103";
        session.published[published::downloadAddress] =
            "https://www.corvane.example/download/gladwick.tar.gz";
        session.published[published::changeListAddress] =
            arrangement == FoundWithChanges ? "http://127.0.0.1:1/changes.txt" : "NONE";
        session.changes =
            tableFromBytes<501>("- Reminders can wait a day\r\n- German texts\r\n- Faster start");
    }

    QString line(std::size_t n) const { return QString::fromStdString(session.language[n]); }
    QString lines(std::initializer_list<std::size_t> numbers) const
    {
        QStringList l;
        for (std::size_t n : numbers)
            l << line(n);
        return l.join(u'\n');
    }
    QString line(CheckerText t) const { return line(lineOf(t)); }
    QString lines(std::initializer_list<CheckerText> texts) const
    {
        QStringList l;
        for (CheckerText t : texts)
            l << line(t);
        return l.join(u'\n');
    }
};

// Shows the window at the given client size, in the given arrangement.
bool arrange(Fixture &f, Arrangement arrangement, QSize size)
{
    CheckerWindow &w = f.open();
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return false;
    if (arrangement != BeforeCheck) {
        f.found(arrangement);
        w.showNewVersion();
    }
    w.resize(size);
    return QTest::qWaitFor([&] { return w.size() == size; }, 2000);
}

QString renderFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + "/renders";
    QDir().mkpath(folder);
    return folder;
}

} // namespace

Q_DECLARE_METATYPE(Arrangement)

class TestCheckerWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void creationAndFirstShowing()
    {
        Fixture f;
        CheckerWindow &w = f.open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Corv Revscout v.1.02"));
        QVERIFY(w.isTopmost());
        QCOMPARE(w.size(), QSize(300, 265));
        QCOMPARE(w.actionButton->geometry(), QRect(20, 231, 110, 25));
        QCOMPARE(w.closeButton->geometry(), QRect(170, 231, 110, 25));
        QCOMPARE(w.actionButton->text(), f.line(CheckerText::StartCheckCaption));
        QCOMPARE(w.closeButton->text(), f.line(CheckerText::CloseCaption));
        QCOMPARE(w.productStrip->text(), QStringLiteral("Gladwick"));
        QCOMPARE(w.headerVersion->text(), QStringLiteral("v.1.02"));
        QCOMPARE(w.resultBox->toPlainText(),
                 f.lines({CheckerText::Introduction1, CheckerText::Introduction2}));
        QCOMPARE(w.progressFrame->title(), f.line(CheckerText::ProgressHeading));
        QCOMPARE(w.messageFrame->title(), f.line(CheckerText::MessageHeading));
        QCOMPARE(w.progressBar->value(), 0);
        QVERIFY(!w.installedVersion && !w.changeListFrame);

        // The first showing widens the window and swaps the buttons.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.size(), QSize(350, 265));
        QCOMPARE(w.actionButton->geometry(), QRect(220, 238, 110, 25));
        QCOMPARE(w.closeButton->geometry(), QRect(20, 238, 110, 25));
    }

    void layout_data()
    {
        QTest::addColumn<Arrangement>("arrangement");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<Geometries>("expected");
        QTest::newRow("before check, 350 x 265")
            << BeforeCheck << QSize(350, 265)
            << Geometries{{"headerBand", {0, 0, 350, 70}},       {"banner", {0, 0, 350, 70}},
                          {"helpButton", {335, 0, 15, 15}},      {"productStrip", {0, 70, 350, 20}},
                          {"headerVersion", {320, 72, 28, 18}},  {"actionButton", {220, 238, 110, 25}},
                          {"closeButton", {20, 238, 110, 25}},   {"panelFrame", {5, 95, 340, 140}},
                          {"progressFrame", {10, 100, 330, 40}}, {"progressBar", {15, 116, 320, 15}},
                          {"messageFrame", {10, 145, 330, 82}},  {"resultBox", {15, 160, 320, 60}}};
        QTest::newRow("before check, 501 x 400")
            << BeforeCheck << QSize(501, 400)
            << Geometries{{"headerBand", {0, 0, 501, 70}},       {"banner", {75, 0, 350, 70}},
                          {"helpButton", {486, 0, 15, 15}},      {"productStrip", {0, 70, 501, 20}},
                          {"headerVersion", {471, 72, 28, 18}},  {"actionButton", {371, 373, 110, 25}},
                          {"closeButton", {20, 373, 110, 25}},   {"panelFrame", {5, 95, 491, 275}},
                          {"progressFrame", {10, 100, 481, 40}}, {"progressBar", {15, 116, 471, 15}},
                          {"messageFrame", {10, 145, 481, 217}}, {"resultBox", {15, 160, 471, 195}}};
        QTest::newRow("found, no change list, 350 x 284")
            << FoundWithoutChanges << QSize(350, 284)
            << Geometries{{"banner", {0, 0, 350, 70}},
                          {"actionButton", {220, 257, 110, 25}},
                          {"closeButton", {20, 257, 110, 25}},
                          {"panelFrame", {5, 95, 340, 159}},
                          {"messageFrame", {10, 145, 330, 101}},
                          {"resultBox", {15, 160, 320, 60}},
                          {"installedVersion", {15, 220, 130, 19}},
                          {"publishedVersion", {205, 220, 130, 19}}};
        QTest::newRow("found, no change list, 420 x 330")
            << FoundWithoutChanges << QSize(420, 330)
            << Geometries{{"banner", {35, 0, 350, 70}},
                          {"actionButton", {290, 303, 110, 25}},
                          {"closeButton", {20, 303, 110, 25}},
                          {"panelFrame", {5, 95, 410, 205}},
                          {"messageFrame", {10, 145, 400, 147}},
                          {"resultBox", {15, 160, 390, 106}},
                          {"installedVersion", {15, 266, 130, 19}},
                          {"publishedVersion", {275, 266, 130, 19}}};
        QTest::newRow("found with change list, 350 x 486")
            << FoundWithChanges << QSize(350, 486)
            << Geometries{{"actionButton", {220, 459, 110, 25}},     {"closeButton", {20, 459, 110, 25}},
                          {"panelFrame", {5, 95, 340, 361}},         {"messageFrame", {10, 145, 330, 103}},
                          {"resultBox", {15, 161, 320, 60}},         {"installedVersion", {15, 221, 130, 19}},
                          {"publishedVersion", {205, 221, 130, 19}}, {"changeListFrame", {10, 253, 330, 198}},
                          {"changeListBox", {15, 269, 320, 175}}};
        QTest::newRow("found with change list, 600 x 700")
            << FoundWithChanges << QSize(600, 700)
            << Geometries{{"banner", {125, 0, 350, 70}},
                          {"actionButton", {470, 673, 110, 25}},
                          {"closeButton", {20, 673, 110, 25}},
                          {"panelFrame", {5, 95, 590, 575}},
                          {"messageFrame", {10, 145, 580, 103}},
                          {"resultBox", {15, 161, 570, 60}},
                          {"installedVersion", {15, 221, 130, 19}},
                          {"publishedVersion", {455, 221, 130, 19}},
                          {"changeListFrame", {10, 253, 580, 412}},
                          {"changeListBox", {15, 269, 570, 389}}};
    }
    void layout()
    {
        QFETCH(Arrangement, arrangement);
        QFETCH(QSize, size);
        QFETCH(Geometries, expected);
        Fixture f;
        QVERIFY(arrange(f, arrangement, size));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QWidget *control = f.window->findChild<QWidget *>(it.key());
            QVERIFY2(control, qPrintable(it.key()));
            QCOMPARE(control->geometry(), it.value());
        }
    }

    void resizeMinimums_data()
    {
        QTest::addColumn<Arrangement>("arrangement");
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<QSize>("got");
        QTest::newRow("before check, too small") << BeforeCheck << QSize(200, 100) << QSize(350, 265);
        QTest::newRow("before check, too low") << BeforeCheck << QSize(400, 200) << QSize(400, 265);
        QTest::newRow("no change list") << FoundWithoutChanges << QSize(300, 250) << QSize(350, 265);
        QTest::newRow("change list, too low") << FoundWithChanges << QSize(360, 300) << QSize(360, 340);
        QTest::newRow("change list, too narrow") << FoundWithChanges << QSize(200, 600) << QSize(350, 600);
    }
    void resizeMinimums()
    {
        QFETCH(Arrangement, arrangement);
        QFETCH(QSize, asked);
        QFETCH(QSize, got);
        Fixture f;
        QVERIFY(arrange(f, arrangement, QSize(500, 500)));
        f.window->resize(asked);
        QTRY_COMPARE(f.window->size(), got);
        QCOMPARE(f.window->actionButton->geometry().bottom(), got.height() - 3);
    }

    // A check started by the action button, against a local server.
    void checkThroughActionButton_data()
    {
        QTest::addColumn<QByteArray>("versionFile"); // empty: 404
        QTest::addColumn<QList<int>>("resultLines");
        QTest::addColumn<int>("height");
        QTest::newRow("stop 1 carries the heading") << QByteArray() << QList<int>{0, 9, 10, 11} << 265;
        QTest::newRow("stop 4 has none")
            << QByteArray("102\r\nhttp://dl/\r\nNONE") << QList<int>{18, 19, 20} << 265;
        QTest::newRow("found, no change list")
            << QByteArray("103\r\nhttp://dl/\r\nNONE") << QList<int>{27, 28, 29, 30} << 284;
        QTest::newRow("found with change list")
            << QByteArray("103\r\nhttp://dl/\r\n@/changes.txt") << QList<int>{27, 28, 29, 30} << 486;
    }
    void checkThroughActionButton()
    {
        QFETCH(QByteArray, versionFile);
        QFETCH(QList<int>, resultLines);
        QFETCH(int, height);
        HttpTestServer server;
        if (!versionFile.isEmpty())
            server.setReply("/version.txt", HttpTestServer::ok(versionFile.replace("@", server.base())));
        server.setReply("/changes.txt", HttpTestServer::ok("one\r\ntwo\r\nthree"));
        Fixture f;
        f.session.local[local::versionFileAddress] = server.address("/version.txt").toStdString();
        CheckerWindow &w = f.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QSignalSpy finished(&w, &CheckerWindow::checkFinished);
        QTest::mouseClick(w.actionButton, Qt::LeftButton);
        QVERIFY(finished.wait(10000));

        QStringList expected;
        for (int n : resultLines)
            expected << f.line(std::size_t(n));
        QCOMPARE(w.resultBox->toPlainText(), expected.join(u'\n'));
        QCOMPARE(w.progressBar->value(), 100);
        QTRY_COMPARE(w.height(), height);
        const bool found = height > 265;
        QCOMPARE(w.actionButton->isEnabled(), found);
        QVERIFY(w.closeButton->isEnabled());
        if (height == 486)
            QCOMPARE(w.changeListBox->toPlainText(), QStringLiteral("one\ntwo\nthree"));
        // After a stop the action button stays disabled: one check a run.
        if (!found) {
            QTest::mouseClick(w.actionButton, Qt::LeftButton);
            QCOMPARE(server.requests().size(), 1);
        }
    }

    void showNewVersion_data()
    {
        QTest::addColumn<Arrangement>("arrangement");
        QTest::addColumn<int>("height");
        QTest::newRow("no change list") << FoundWithoutChanges << 284;
        QTest::newRow("change list") << FoundWithChanges << 486;
    }
    void showNewVersion()
    {
        QFETCH(Arrangement, arrangement);
        QFETCH(int, height);
        Fixture f;
        CheckerWindow &w = f.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        f.found(arrangement);
        w.showNewVersion();
        QTRY_COMPARE(w.size(), QSize(350, height));
        QCOMPARE(w.progressBar->value(), 100);
        QCOMPARE(w.progressFrame->title(),
                 f.line(CheckerText::ProgressHeading) + " " + f.line(CheckerText::StepNewVersionFound));
        QCOMPARE(w.resultBox->toPlainText(), f.lines({CheckerText::NewVersion1, CheckerText::NewVersion2,
                                                      CheckerText::NewVersion3, CheckerText::NewVersion4}));
        QCOMPARE(w.resultBox->height(), 60);
        QCOMPARE(w.installedVersion->text(), f.line(CheckerText::InstalledVersionLabel) + "v.1.02");
        QCOMPARE(w.publishedVersion->text(), f.line(CheckerText::PublishedVersionLabel) + "v.1.03");
        QCOMPARE(w.actionButton->text(), f.line(CheckerText::DownloadCaption));
        QVERIFY(w.actionButton->isEnabled() && w.closeButton->isEnabled());
        QCOMPARE(bool(w.changeListFrame), arrangement == FoundWithChanges);
        if (arrangement == FoundWithChanges) {
            QCOMPARE(w.changeListFrame->title(), f.line(CheckerText::ChangeListHeading));
            QCOMPARE(w.changeListBox->toPlainText(),
                     QStringLiteral("- Reminders can wait a day\n- German texts\n- Faster start"));
            QVERIFY(w.changeListFrame->isVisible() && w.changeListBox->isVisible());
        }
    }

    void downloadAddress_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << QByteArray("https://www.corvane.example/get/gladwick.tar.gz") << true;
        QTest::newRow("http") << QByteArray("http://www.corvane.example/get") << true;
        QTest::newRow("file") << QByteArray("file:///etc/passwd") << false;
        QTest::newRow("javascript") << QByteArray("javascript:alert(1)") << false;
        QTest::newRow("no scheme") << QByteArray("/usr/bin/xterm") << false;
        QTest::newRow("empty") << QByteArray() << false;
    }
    void downloadAddress()
    {
        QFETCH(QByteArray, address);
        QFETCH(bool, opened);
        Fixture f;
        CheckerWindow &w = f.open();
        w.show();
        f.found(FoundWithoutChanges);
        f.session.published[published::downloadAddress] = address.toStdString();
        w.showNewVersion();
        QTest::mouseClick(w.actionButton, Qt::LeftButton);
        QTest::mouseClick(w.actionButton, Qt::LeftButton);
        QCOMPARE(f.desktop.opened,
                 opened ? QList<QUrl>(2, QUrl(QString::fromLatin1(address))) : QList<QUrl>());
        QCOMPARE(w.height(), 284); // the checker stays open and as it was
    }

    void equalCaptionsKeepChecking()
    {
        Fixture f;
        f.session.language[46] = f.session.language[45];
        CheckerWindow &w = f.open();
        w.show();
        f.found(FoundWithoutChanges);
        w.showNewVersion();
        QSignalSpy finished(&w, &CheckerWindow::checkFinished);
        QTest::mouseClick(w.actionButton, Qt::LeftButton);
        QVERIFY(finished.wait(10000));
        QVERIFY(f.desktop.opened.isEmpty());
        QCOMPARE(w.resultBox->toPlainText(),
                 f.lines({CheckerText::ErrorHeading, CheckerText::VersionFetchStop1,
                          CheckerText::VersionFetchStop2,
                          CheckerText::VersionFetchStop3})); // the check ran and stopped
        QVERIFY(!w.actionButton->isEnabled());
    }

    // While a server keeps the check waiting, the window paints its progress and
    // closes at once; the fetch's temporary file goes with it.
    void responsiveDuringCheck()
    {
        HttpTestServer server;
        server.setReply("/version.txt",
                        HttpTestServer::Reply{"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n1", true});
        Fixture f;
        f.session.local[local::versionFileAddress] = server.address("/version.txt").toStdString();
        CheckerWindow &w = f.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(w.actionButton, Qt::LeftButton);
        QVERIFY(w.checkRunning());
        QTRY_COMPARE(w.progressBar->value(), 20);
        QTRY_COMPARE(server.requests().size(), 1);
        QVERIFY(w.checkRunning());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(w.close());
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!w.checkRunning());
        QCOMPARE(QByteArray(fetchInProgressPath()), QByteArray());
    }

    void aboutWindow_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("button");
        QTest::newRow("banner, CLOSE") << "banner"
                                       << "closeButton";
        QTest::newRow("help button, WEBSITE") << "helpButton"
                                              << "websiteButton";
    }
    void aboutWindow()
    {
        QFETCH(QString, opener);
        QFETCH(QString, button);
        Fixture f;
        CheckerWindow &w = f.open();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.resize(420, 265); // the help button lies clear of the banner

        bool checked = false;
        QTimer::singleShot(0, &w, [&] {
            auto *about = qobject_cast<AboutWindow *>(QApplication::activeModalWidget());
            QVERIFY(about);
            QCOMPARE(about->windowTitle(), QStringLiteral("INFORMATION"));
            QCOMPARE(about->size(), QSize(280, 246));
            QVERIFY(about->isModal());
            QVERIFY(about->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QVERIFY(about->windowFlags().testFlag(Qt::Tool));
            QVERIFY(!about->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            QVERIFY(!w.isTopmost());
            QVERIFY(!w.isEnabled());
            QCOMPARE(w.aboutWindow(), about);
            // Only its two buttons end it.
            about->close();
            QTest::keyClick(about, Qt::Key_Escape);
            QVERIFY(about->isVisible());
            checked = true;
            QTest::mouseClick(about->findChild<QPushButton *>(button), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QWidget *>(opener), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(checked);
        QVERIFY(!w.aboutWindow());
        QVERIFY(w.isTopmost());
        QVERIFY(w.isEnabled());
        QCOMPARE(f.desktop.opened,
                 button == "websiteButton" ? QList<QUrl>{QUrl(makerWebsite())} : QList<QUrl>());
    }

    // Pictures to look at: before a check, during it, after a stop, with a change list, the About window.
    void renders_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("English") << "English";
        QTest::newRow("Deutsch") << "Deutsch";
    }
    void renders()
    {
        QFETCH(QString, language);
        const QString folder = renderFolder();
        {
            Fixture f(language);
            CheckerWindow &w = f.open();
            w.show();
            QTRY_COMPARE(w.width(), 350);
            QVERIFY(w.grab().save(folder + "/checker-" + language + "-before.png"));
            w.showStep(1, 20); // the longest step captions
            QVERIFY(w.grab().save(folder + "/checker-" + language + "-step1.png"));
            w.showStep(5, 90);
            QVERIFY(w.grab().save(folder + "/checker-" + language + "-step5.png"));
            w.showStop(stopVersionFetch);
            QVERIFY(w.grab().save(folder + "/checker-" + language + "-stop1.png"));
            w.showStop(stopUpToDate);
            QVERIFY(w.grab().save(folder + "/checker-" + language + "-stop4.png"));
        }
        for (Arrangement a : {FoundWithoutChanges, FoundWithChanges}) {
            Fixture f(language);
            QVERIFY(arrange(f, a, QSize(350, a == FoundWithChanges ? 486 : 284)));
            f.window->showStep(6, 95);
            f.window->showNewVersion();
            QVERIFY(f.window->grab().save(folder + "/checker-" + language +
                                          (a == FoundWithChanges ? "-changes.png" : "-found.png")));
        }
        Fixture f(language);
        AboutWindow about(f.fonts.fonts, f.desktop, true);
        about.show();
        QVERIFY(about.grab().save(folder + "/about.png"));
    }
};

QTEST_MAIN(TestCheckerWindow)
#include "test_checkerwindow.moc"
