// The real dialogs of QtDesktopServices, driven as a user drives them.
#include "desktop/qtdesktopservices.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestQtDesktopServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void questionAnsweredByItsButtonsOnly_data();
    void questionAnsweredByItsButtonsOnly();
    void fileChooserShowsTheLabelsAsGiven();
};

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

QTEST_MAIN(TestQtDesktopServices)
#include "test_qtdesktopservices.moc"
