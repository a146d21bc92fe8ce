// A Yes/No question on a real X server with a window manager: Escape and the
// close box leave it open; only its buttons answer it.
#include "desktop/qtdesktopservices.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class XTestQuestion : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyTheButtonsAnswer();
};

void XTestQuestion::onlyTheButtonsAnswer()
{
    gw::QtDesktopServices desktop;
    bool openAfterEscape = false, openAfterCloseBox = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || box->objectName() != QLatin1String("question") || !QTest::qWaitForWindowExposed(box))
            return;
        QTest::qWait(300); // the window manager has framed it
        const QString id = QStringLiteral("0x") + QString::number(box->winId(), 16);
        testsupport::runTool(QStringLiteral("xdotool"), {"windowactivate", "--sync", id});
        testsupport::runTool(QStringLiteral("xdotool"), {"key", "--window", id, "Escape"});
        QTest::qWait(500);
        openAfterEscape = box->isVisible();
        testsupport::runTool(QStringLiteral("wmctrl"), {"-i", "-c", id});
        QTest::qWait(500);
        openAfterCloseBox = box->isVisible();
        // "n" is the No button's own key.
        testsupport::runTool(QStringLiteral("xdotool"), {"key", "--window", id, "n"});
        QTest::qWait(500);
        if (box->isVisible())
            static_cast<QDialog *>(box)->done(-1); // never hang on a failure
    });
    const bool yes = desktop.askYesNo(nullptr, QStringLiteral("A question"), QStringLiteral("Yes or no?"));
    QVERIFY(openAfterEscape);
    QVERIFY(openAfterCloseBox);
    QVERIFY(!yes);
}

QTEST_MAIN(XTestQuestion)
#include "xtest_question.moc"
