// The new-entry and change-entry commands over a real main window: when the
// editor opens, that it runs over the disabled window, and what the window
// shows once it has saved.
#include "gladwick/entrycommands.h"
#include "gladwick/entrydetails.h"
#include "gladwick/entryeditor.h"

#include "entryfixture.h"
#include "fakedesktopservices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <memory>

using namespace entryfixture;
using gw::EntryEditor;
using Box = testsupport::FakeDesktopServices::Box;

class TestEntryCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void openingRules_data();
    void openingRules();
    void changingWithoutSelection();
    void addingFromMonthTab();
    void renamedToALaterName();
    void cancelled();
    void longTextsAreCut();

private:
    // Runs the command; work sees the open editor, then it is closed if still open.
    // False when no editor opened.
    bool run(bool adding, const std::function<void(EntryEditor &)> &work);
    QString selectedName(int tab) const;

    gw::LanguageTable language_ = english();
    gw::Settings settings_ = settings();
    gw::MainFonts fonts_ = fonts();
    gw::BirthdayList list_;
    testsupport::FakeDesktopServices desktop_;
    std::unique_ptr<gw::MainWindow> window_;
    std::string programFolder_ = QString(testsupport::sourceDir() + "/").toStdString();

    bool windowWasDisabled_ = false;
    bool editorWasEnabled_ = false;
};

void TestEntryCommands::init()
{
    list_ = listOf({"Anna", "Bert", "Carla"});
    list_.entries[1].birthDay = "2";
    list_.entries[1].birthMonth = "2";
    list_.entries[1].birthYear = "1970";
    desktop_ = {};
    settings_[gw::Settings::MainWindowX] = "40";
    settings_[gw::Settings::MainWindowY] = "30";
    settings_[gw::Settings::MainWindowWidth] = "800";
    settings_[gw::Settings::MainWindowHeight] = "700";
    window_ =
        std::make_unique<gw::MainWindow>(language_, settings_, list_, fonts_, fixedClock(), programFolder_);
    window_->layoutMainWindow();
    window_->setCurrentTab(0);
    window_->fillAllList();
    window_->show();
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void TestEntryCommands::cleanup()
{
    window_.reset();
}

bool TestEntryCommands::run(bool adding, const std::function<void(EntryEditor &)> &work)
{
    bool opened = false;
    QTimer inside;
    inside.setSingleShot(true);
    connect(&inside, &QTimer::timeout, this, [&] {
        auto *editor = qobject_cast<EntryEditor *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        opened = true;
        // Disabled and of fixed size: neither closed nor resized meanwhile.
        windowWasDisabled_ = !window_->isEnabled() && window_->minimumSize() == window_->size() &&
                             window_->maximumSize() == window_->size();
        editorWasEnabled_ = editor->isEnabled();
        work(*editor);
        if (editor->isVisible())
            editor->reject();
    });
    inside.start(0);
    const QSize minimum = window_->minimumSize();
    const QSize maximum = window_->maximumSize();
    gw::openEntryEditor(*window_, list_, adding, language_, settings_, fonts_, desktop_, fixedClock());
    inside.stop();
    // The size limits are as before.
    if (window_->minimumSize() != minimum || window_->maximumSize() != maximum)
        return false;
    return opened;
}

QString TestEntryCommands::selectedName(int tab) const
{
    const QList<QTreeWidgetItem *> selected = listOf(*window_, tab)->selectedItems();
    return selected.isEmpty() ? QString() : selected.first()->text(0);
}

void TestEntryCommands::openingRules_data()
{
    QTest::addColumn<bool>("adding");
    QTest::addColumn<int>("entries");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("messageSlot"); // 0: no message
    QTest::newRow("adding with 499 entries") << true << 499 << true << 0;
    QTest::newRow("adding with 500 entries") << true << 500 << false << 50;
    QTest::newRow("adding to an empty list") << true << 0 << true << 0;
    QTest::newRow("changing in an empty list") << false << 0 << false << 0;
}

void TestEntryCommands::openingRules()
{
    QFETCH(bool, adding);
    QFETCH(int, entries);
    QFETCH(bool, opens);
    QFETCH(int, messageSlot);
    list_.entries.clear();
    for (int i = 0; i < entries; ++i)
        list_.entries.push_back(entry("P" + std::to_string(i), "1", "1", "1980"));
    window_->fillAllList();

    QCOMPARE(run(adding, [](EntryEditor &) {}), opens);
    if (messageSlot)
        QCOMPARE(desktop_.messages,
                 (QList<Box>{{slot(language_, gw::Text::ErrorTitle), slot(language_, messageSlot), true}}));
    else
        QVERIFY(desktop_.messages.isEmpty());
    QCOMPARE(list_.entryCount(), entries);
    QVERIFY(window_->isEnabled());
}

void TestEntryCommands::changingWithoutSelection()
{
    QVERIFY(listOf(*window_, 0)->selectedItems().isEmpty());
    QString shownName;
    const bool opened = run(false, [&](EntryEditor &editor) {
        shownName = editor.findChild<QLineEdit *>("name")->text();
        editor.findChild<QLineEdit *>("name")->setText("Clara");
        QTest::mouseClick(editor.findChild<QPushButton *>("save"), Qt::LeftButton);
    });
    QVERIFY(opened);
    QVERIFY(windowWasDisabled_);
    QVERIFY(editorWasEnabled_);
    QCOMPARE(shownName, "Carla"); // the last row was selected and edited
    QCOMPARE(list_.entries[2].name, "Clara");
    QCOMPARE(list_.entryCount(), 3);

    QVERIFY(window_->isEnabled());
    QCOMPARE(window_->currentTab(), 0);
    QCOMPARE(selectedName(0), "Clara");
    QCOMPARE(detailsOf(*window_).name->text(), "Clara");
    QCOMPARE(window_->focusWidget(), listOf(*window_, 0));
}

void TestEntryCommands::addingFromMonthTab()
{
    window_->setCurrentTab(4);
    window_->fillMonthList(4);
    QStringList preset;
    run(true, [&](EntryEditor &editor) {
        for (const char *name : {"birthDay", "birthMonth", "birthYear"})
            preset << editor.findChild<QLineEdit *>(name)->text();
        editor.findChild<QLineEdit *>("name")->setText("Dora");
        editor.findChild<QLineEdit *>("facebookLink")->setText("https://facebook.example/dora");
        QVERIFY(editor.save());
    });
    QCOMPARE(preset, (QStringList{"1", "4", "2024"}));
    QCOMPARE(list_.entryCount(), 4);
    QCOMPARE(window_->currentTab(), 0);
    QCOMPARE(listOf(*window_, 0)->topLevelItemCount(), 4);
    QCOMPARE(listOf(*window_, 0)->indexOfTopLevelItem(listOf(*window_, 0)->selectedItems().value(0)), 3);
    QCOMPARE(detailsOf(*window_).name->text(), "Dora");
    QCOMPARE(detailsOf(*window_).birthDate->text(), "1.4.2024");
    QVERIFY(detailsOf(*window_).linkButtons[0]->isEnabled());
}

void TestEntryCommands::renamedToALaterName()
{
    listOf(*window_, 0)->setCurrentItem(listOf(*window_, 0)->topLevelItem(0));
    run(false, [](EntryEditor &editor) {
        editor.findChild<QLineEdit *>("name")->setText("Bert");
        QVERIFY(editor.save());
    });
    QCOMPARE(list_.entries[0].name, "Bert");
    QCOMPARE(list_.entries[0].birthYear, "1980");
    // The changed row is selected and shows its own entry, not the other of that name.
    QCOMPARE(listOf(*window_, 0)->indexOfTopLevelItem(listOf(*window_, 0)->selectedItems().value(0)), 0);
    QCOMPARE(detailsOf(*window_).birthDate->text(), "1.1.1980");
}

// What the editor stores keeps to the list's field limits, and the user is told.
void TestEntryCommands::longTextsAreCut()
{
    listOf(*window_, 0)->setCurrentItem(listOf(*window_, 0)->topLevelItem(2));
    bool saved = false;
    QVERIFY(run(false, [&saved](EntryEditor &editor) {
        editor.findChild<QLineEdit *>("name")->setText(QString(2000, u'\u00e9'));
        editor.findChild<QLineEdit *>("giftIdeas")->setText(QString(70000, u'g'));
        saved = editor.save();
    }));
    // Messages are checked once the editor has closed.
    QVERIFY(saved);
    QCOMPARE(list_.entries[2].name, QString(512, u'\u00e9').toStdString());
    QCOMPARE(list_.entries[2].giftIdeas.size(), std::size_t(65536));
    QCOMPARE(desktop_.messages.size(), 1);
    QCOMPARE(desktop_.messages[0].text, slot(language_, gw::Text::FieldsCut));
}

void TestEntryCommands::cancelled()
{
    const gw::BirthdayList before = list_;
    window_->setCurrentTab(2);
    window_->fillMonthList(2);
    listOf(*window_, 2)->setCurrentItem(listOf(*window_, 2)->topLevelItem(0));
    QVERIFY(run(false, [](EntryEditor &editor) {
        editor.findChild<QLineEdit *>("name")->setText("Changed");
        QTest::mouseClick(editor.findChild<QPushButton *>("cancel"), Qt::LeftButton);
    }));
    QCOMPARE(list_, before);
    QVERIFY(window_->isEnabled());
    QCOMPARE(window_->currentTab(), 2);
    QVERIFY(detailsOf(*window_).name->text().isEmpty());
}

QTEST_MAIN(TestEntryCommands)
#include "test_entrycommands.moc"
