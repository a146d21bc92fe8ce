// The real dialogs of QtDesktopServices, driven as a user drives them.
#include "desktop/qtdesktopservices.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

class TestQtDesktopServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void opening_data();
    void opening();
    void questionAnsweredByItsButtonsOnly_data();
    void questionAnsweredByItsButtonsOnly();
    void fileChooserShowsTheLabelsAsGiven();
    void printDialogFromItsModule();

private:
    QTemporaryDir browserFolder_;
};

void TestQtDesktopServices::initTestCase()
{
    // xdg-open as on a desktop it does not know: it hands web addresses and
    // pages to $BROWSER, here a script that notes what it got.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION",
                             "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        qunsetenv(name);
    QVERIFY(browserFolder_.isValid());
    const QString browser = browserFolder_.filePath(QStringLiteral("browser"));
    QVERIFY(testsupport::writeBytes(browser, "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$0.log\"\n"));
    QVERIFY(QFile::setPermissions(browser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

void TestQtDesktopServices::opening_data()
{
    QTest::addColumn<QString>("browser"); // "" the recording script
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("helpPage");
    QTest::addColumn<QString>("handed"); // what the browser got; "" nothing
    QTest::addColumn<QString>("failed"); // the address reported as not opened; "" none

    QTest::newRow("web address") << ""
                                 << "https://social.example/anna" << false << "https://social.example/anna"
                                 << "";
    QTest::newRow("typed without scheme") << ""
                                          << "www.example.org/x" << false << "http://www.example.org/x"
                                          << "";
    QTest::newRow("no browser") << "/bin/false"
                                << "https://social.example/anna" << false << ""
                                << "https://social.example/anna";
    QTest::newRow("file address refused") << ""
                                          << "file:///etc/passwd" << false << ""
                                          << "file:///etc/passwd";
    QTest::newRow("path refused") << ""
                                  << "/etc/passwd" << false << ""
                                  << "/etc/passwd";
    // Pages: "PAGE" is a page in a folder with a blank in its name, "GONE" one that is missing.
    QTest::newRow("help page") << ""
                               << "PAGE" << true << "PAGE"
                               << "";
    QTest::newRow("help page, no browser") << "/bin/false"
                                           << "PAGE" << true << ""
                                           << "PAGE";
    QTest::newRow("help page missing") << ""
                                       << "GONE" << true << ""
                                       << "GONE";
}

void TestQtDesktopServices::opening()
{
    QFETCH(QString, browser);
    QFETCH(QString, address);
    QFETCH(bool, helpPage);
    QFETCH(QString, handed);
    QFETCH(QString, failed);
    const QString script = browserFolder_.filePath(QStringLiteral("browser"));
    QFile::remove(script + QStringLiteral(".log"));
    qputenv("BROWSER", (browser.isEmpty() ? script : browser).toUtf8());

    const QString page =
        browserFolder_.filePath(QStringLiteral("my guide/help/English/help-introduction.html"));
    QVERIFY(testsupport::writeBytes(page, "<html>"));
    const QString pageUrl = QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded);
    const QString gone = browserFolder_.filePath(QStringLiteral("gone/help-introduction.html"));
    if (helpPage) {
        const QString file = address == QLatin1String("PAGE") ? page : gone;
        address = file;
        handed.replace(QStringLiteral("PAGE"), pageUrl);
        if (!failed.isEmpty())
            failed = QUrl::fromLocalFile(file).toString(); // as the message shows it
    }

    gw::QtDesktopServices desktop;
    QStringList reported;
    desktop.openFailed = [&reported](const QString &shown) { reported << shown; };
    if (helpPage)
        desktop.openHelpPage(address);
    else
        desktop.openAddress(address);

    if (!failed.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(reported, QStringList{failed}, 10000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(script + QStringLiteral(".log")), 10000);
        QTest::qWait(200); // xdg-open has ended
        QVERIFY(reported.isEmpty());
    }
    const QByteArray log = testsupport::readBytes(script + QStringLiteral(".log"));
    QCOMPARE(QString::fromUtf8(log), handed.isEmpty() ? QString() : handed + u'\n');
}

void TestQtDesktopServices::questionAnsweredByItsButtonsOnly_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("answer");
    QTest::newRow("yes") << "yesButton" << true;
    QTest::newRow("no") << "noButton" << false;
}

void TestQtDesktopServices::questionAnsweredByItsButtonsOnly()
{
    QFETCH(QString, button);
    QFETCH(bool, answer);
    gw::QtDesktopServices desktop;
    bool found = false, openAfterEscape = false, openAfterClose = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || box->objectName() != QLatin1String("question"))
            return;
        found = true;
        QWidget *focus = box->focusWidget() ? box->focusWidget() : box;
        QTest::keyClick(focus, Qt::Key_Escape);
        openAfterEscape = box->isVisible();
        box->close(); // what the window manager's close box asks for
        openAfterClose = box->isVisible();
        if (auto *pressed = box->findChild<QPushButton *>(button))
            QTest::mouseClick(pressed, Qt::LeftButton);
        if (box->isVisible())
            static_cast<QDialog *>(box)->done(-1); // never hang on a failure
    });
    const bool result = desktop.askYesNo(nullptr, QStringLiteral("New versions"), QStringLiteral("Look?"));
    QVERIFY(found);
    QVERIFY(openAfterEscape);
    QVERIFY(openAfterClose);
    QCOMPARE(result, answer);
}

void TestQtDesktopServices::fileChooserShowsTheLabelsAsGiven()
{
    gw::QtDesktopServices desktop;
    QStringList labels, patterns;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (auto *types = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
            for (int i = 0; i < types->count(); ++i)
                labels << types->itemText(i);
        if (auto *files = dialog->findChild<QFileSystemModel *>(QStringLiteral("qt_filesystem_model")))
            patterns = files->nameFilters();
        dialog->reject();
    });
    const QString chosen = desktop.chooseOpenFile(
        nullptr, QStringLiteral("Choose a picture"),
        QStringLiteral(
            "Pictures (*.bmp,*.png,*.jpg)|*.bmp;*.png;*.jpg|Bitmap (*.bmp)|*.bmp|FLAC(*.flac)|*.flac"));
    QVERIFY(chosen.isEmpty());
    QCOMPARE(labels, QStringList({"Pictures (*.bmp,*.png,*.jpg)", "Bitmap (*.bmp)", "FLAC(*.flac)"}));
    // What the first filter shows: the three patterns, each on its own.
    QCOMPARE(patterns, QStringList({"*.bmp", "*.png", "*.jpg"}));
}

// Qt's print dialog comes from the module: set up before it shows, nothing
// painted when it is cancelled, and without the module nothing prints.
void TestQtDesktopServices::printDialogFromItsModule()
{
    gw::setPrintModule(QStringLiteral(GLADWICK_STAGE_DIR "/modules/") + QLatin1String(gw::printModuleName));
    gw::QtDesktopServices desktop;
    bool setUp = false;
    bool painted = false;
    gw::PrintRequest request;
    request.title = QStringLiteral("Print the birthday calendar");
    request.setUp = [&](QPagedPaintDevice &printer, const QPageSize &) {
        setUp = true;
        printer.setPageSize(QPageSize(QPageSize::A4));
    };
    request.paint = [&](QPagedPaintDevice &) { return painted = true; };
    QString shown;
    QTimer::singleShot(0, this, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        shown = QString::fromLatin1(dialog->metaObject()->className()) + u' ' + dialog->windowTitle();
        qobject_cast<QDialog *>(dialog)->reject();
    });
    QCOMPARE(desktop.print(nullptr, request), gw::PrintOutcome::Cancelled);
    QCOMPARE(shown, QStringLiteral("QPrintDialog Print the birthday calendar"));
    QVERIFY(setUp);
    QVERIFY(!painted);

    QTemporaryDir folder;
    gw::setPrintModule(folder.filePath(QStringLiteral("missing.so")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Nothing can be printed: ")));
    QCOMPARE(desktop.print(nullptr, request), gw::PrintOutcome::Failed);
    QVERIFY(!painted);
}

QTEST_MAIN(TestQtDesktopServices)
#include "test_qtdesktopservices.moc"
