// The entry editor on its own: what it shows when it opens, how its date
// inputs are cleaned, what saving refuses and what it stores, and the
// picture chooser.
#include "gladwick/datespinner.h"
#include "gladwick/entryeditor.h"

#include "entryfixture.h"
#include "fakedesktopservices.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace entryfixture;
using gw::BirthdayEntry;
using gw::BirthdayList;
using gw::EntryEditor;
using Box = testsupport::FakeDesktopServices::Box;

Q_DECLARE_METATYPE(gw::BirthdayList)

namespace {

QByteArray bytesOf(const std::string &s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

// One entry per word: a name, "+gift ideas", "#phone", born 1.1.1980.
BirthdayList wordsList(const QString &words)
{
    BirthdayList list;
    for (const QString &word : words.split(u' ', Qt::SkipEmptyParts)) {
        QString rest = word;
        std::string phone;
        std::string gifts;
        if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
            phone = rest.mid(hash + 1).toStdString();
            rest.truncate(hash);
        }
        if (const qsizetype plus = rest.indexOf(u'+'); plus >= 0) {
            gifts = rest.mid(plus + 1).toStdString();
            rest.truncate(plus);
        }
        BirthdayEntry e = entry(rest.toStdString(), "1", "1", "1980");
        e.giftIdeas = gifts;
        e.contactField1 = phone;
        list.entries.push_back(e);
    }
    return list;
}

QString wordsOf(const BirthdayList &list)
{
    QStringList words;
    for (const BirthdayEntry &e : list.entries) {
        QString w = QString::fromStdString(e.name);
        if (!e.giftIdeas.empty())
            w += u'+' + QString::fromStdString(e.giftIdeas);
        if (!e.contactField1.empty())
            w += u'#' + QString::fromStdString(e.contactField1);
        words << w;
    }
    return words.join(u' ');
}

} // namespace

class TestEntryEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void presetForAdding_data();
    void presetForAdding();
    void filledForChanging();
    void typedDatesAreCleaned_data();
    void typedDatesAreCleaned();
    void arrowsStepWithinRange_data();
    void arrowsStepWithinRange();
    void futureDateRefused_data();
    void futureDateRefused();
    void yearUnknown_data();
    void yearUnknown();
    void nameChecks_data();
    void nameChecks();
    void storesEveryFieldAsTyped();
    void changeKeepsUntouchedBytes();
    void cancelStoresNothing();
    void listChangedUnderTheEditor_data();
    void listChangedUnderTheEditor();
    void pictureChooser_data();
    void pictureChooser();

private:
    // Adding when index < 0, else changing that entry.
    EntryEditor &open(int index = -1, int tab = 0);
    QLineEdit *input(const char *name) const { return editor_->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) const { return editor_->findChild<QPushButton *>(name); }
    void typeInto(const char *name, const QString &text);
    void clickInto(const char *name);

    gw::LanguageTable language_ = english();
    gw::Settings settings_ = settings();
    gw::MainFonts fonts_ = fonts();
    BirthdayList list_;
    testsupport::FakeDesktopServices desktop_;
    std::unique_ptr<EntryEditor> editor_;
    QList<int> savedRows_;
};

void TestEntryEditor::init()
{
    list_ = listOf({"Anna", "Bert", "Carla"});
    desktop_ = {};
    savedRows_.clear();
}

void TestEntryEditor::cleanup()
{
    editor_.reset();
}

EntryEditor &TestEntryEditor::open(int index, int tab)
{
    editor_ = std::make_unique<EntryEditor>(list_, gw::EditorTarget{index < 0, index, tab}, language_,
                                            settings_, fonts_, desktop_, fixedClock());
    editor_->setSavedHandler([this](int row) { savedRows_.append(row); });
    editor_->show();
    if (!QTest::qWaitForWindowActive(editor_.get()))
        qWarning("the editor did not become the active window");
    return *editor_;
}

void TestEntryEditor::typeInto(const char *name, const QString &text)
{
    clickInto(name);
    input(name)->clear();
    // keyClicks knows ASCII only; other characters come as key events with text.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, input(name), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void TestEntryEditor::clickInto(const char *name)
{
    QTest::mouseClick(input(name), Qt::LeftButton);
    QVERIFY(input(name)->hasFocus());
}

void TestEntryEditor::presetForAdding_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("date");
    QTest::newRow("All list: today") << 0 << QStringList{"10", "6", "2024"};
    QTest::newRow("March: its first day") << 3 << QStringList{"1", "3", "2024"};
    QTest::newRow("December") << 12 << QStringList{"1", "12", "2024"};
}

void TestEntryEditor::presetForAdding()
{
    QFETCH(int, tab);
    QFETCH(QStringList, date);
    EntryEditor &editor = open(-1, tab);
    QCOMPARE(editor.windowTitle(), slot(language_, gw::Text::NewEntryAction));
    QCOMPARE(editor.findChild<QLabel *>("header")->text(), slot(language_, gw::Text::NewEntryAction));
    QCOMPARE(
        (QStringList{input("birthDay")->text(), input("birthMonth")->text(), input("birthYear")->text()}),
        date);
    QVERIFY(editor.findChild<QCheckBox *>("remindOn")->isChecked());
    for (const char *name :
         {"name", "giftIdeas", "contactLine1", "contactField2", "twitterLink", "picturePath"})
        QVERIFY2(input(name)->text().isEmpty(), name);
    QCOMPARE(editor.size(), QSize(300, 595));

    // The pale green hint on a dark ground, where it can be read.
    const QImage hint = editor.findChild<QLabel *>("hint")->grab().toImage();
    QCOMPARE(hint.pixelColor(1, 1), QColor(Qt::black));
}

void TestEntryEditor::filledForChanging()
{
    BirthdayEntry &e = list_.entries[1];
    e.birthDay = "05";
    e.birthMonth = "009";
    e.birthYear = "1985";
    e.remindOn = "0";
    e.giftIdeas = "Tee";
    e.contactLine2 = "Hauptstr. 1";
    e.facebookLink = "https://facebook.example/bert";
    e.picturePath = "/pictures/bert.png";
    EntryEditor &editor = open(1);

    QCOMPARE(editor.windowTitle(), slot(language_, gw::Text::EditEntryAction));
    QCOMPARE(input("name")->text(), "Bert");
    // Opening cleans all three date inputs once.
    QCOMPARE(input("birthDay")->text(), "5");
    QCOMPARE(input("birthMonth")->text(), "009");
    QCOMPARE(input("birthYear")->text(), "1985");
    QVERIFY(!editor.findChild<QCheckBox *>("remindOn")->isChecked());
    QCOMPARE(input("giftIdeas")->text(), "Tee");
    QCOMPARE(input("contactLine2")->text(), "Hauptstr. 1");
    QCOMPARE(input("facebookLink")->text(), "https://facebook.example/bert");
    QCOMPARE(input("picturePath")->text(), "/pictures/bert.png");
}

void TestEntryEditor::typedDatesAreCleaned_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cleaned");
    QTest::newRow("day 31x") << QByteArray("birthDay") << "31x"
                             << "31";
    QTest::newRow("day 45") << QByteArray("birthDay") << "45"
                            << "31";
    QTest::newRow("day 0") << QByteArray("birthDay") << "0"
                           << "1";
    QTest::newRow("day empty") << QByteArray("birthDay") << ""
                               << "1";
    QTest::newRow("day 07") << QByteArray("birthDay") << "07"
                            << "7";
    QTest::newRow("day 007 stays") << QByteArray("birthDay") << "007"
                                   << "007";
    QTest::newRow("day with letters between") << QByteArray("birthDay") << "1a2"
                                              << "12";
    QTest::newRow("day of twenty digits") << QByteArray("birthDay") << "18446744073709551617"
                                          << "31";
    QTest::newRow("month 13") << QByteArray("birthMonth") << "13"
                              << "12";
    QTest::newRow("month 09") << QByteArray("birthMonth") << "09"
                              << "9";
    QTest::newRow("month 00") << QByteArray("birthMonth") << "00"
                              << "1";
    QTest::newRow("month of letters only") << QByteArray("birthMonth") << "Mai"
                                           << "1";
    QTest::newRow("year 1499") << QByteArray("birthYear") << "1499"
                               << "1500";
    QTest::newRow("year 12345") << QByteArray("birthYear") << "12345"
                                << "3000";
    QTest::newRow("year empty") << QByteArray("birthYear") << ""
                                << "1500";
    QTest::newRow("year 01985 keeps its zero") << QByteArray("birthYear") << "01985"
                                               << "01985";
    QTest::newRow("year with umlaut") << QByteArray("birthYear") << u"19\u00e48\u00b75"_qs << "1985";
}

void TestEntryEditor::typedDatesAreCleaned()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, typed);
    QFETCH(QString, cleaned);
    open();

    // While the input itself raises the events it keeps what is typed.
    typeInto(field, typed);
    QCOMPARE(input(field)->text(), typed);
    // Another input's events clean it.
    const char *other = field == "birthMonth" ? "birthYear" : "birthMonth";
    clickInto(other);
    QCOMPARE(input(field)->text(), cleaned);
    // Typing in a third input leaves it as it is now.
    typeInto("giftIdeas", "Buch");
    QCOMPARE(input(field)->text(), cleaned);
}

void TestEntryEditor::arrowsStepWithinRange_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("after");
    QTest::newRow("day up") << QByteArray("birthDay") << "5" << true << "6";
    QTest::newRow("day 31 up") << QByteArray("birthDay") << "31" << true << "31";
    QTest::newRow("day 1 down") << QByteArray("birthDay") << "1" << false << "1";
    QTest::newRow("day 45 down") << QByteArray("birthDay") << "45" << false << "30";
    QTest::newRow("month 12 up") << QByteArray("birthMonth") << "12" << true << "12";
    QTest::newRow("month 3 down") << QByteArray("birthMonth") << "3" << false << "2";
    QTest::newRow("year 3000 up") << QByteArray("birthYear") << "3000" << true << "3000";
    QTest::newRow("year 1500 down") << QByteArray("birthYear") << "1500" << false << "1500";
    QTest::newRow("year 1984 up") << QByteArray("birthYear") << "1984" << true << "1985";
}

void TestEntryEditor::arrowsStepWithinRange()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, start);
    QFETCH(bool, up);
    QFETCH(QString, after);
    open();
    auto *spinner = editor_->findChild<gw::DateSpinner *>(field);
    spinner->setText(start);
    // An arrow click is an event of that input: the other date inputs are cleaned.
    auto *other = editor_->findChild<gw::DateSpinner *>(field == "birthDay" ? "birthMonth" : "birthDay");
    other->setText("99x");
    QTest::mouseClick(up ? spinner->upButton() : spinner->downButton(), Qt::LeftButton);
    QCOMPARE(spinner->text(), after);
    QCOMPARE(other->text(), field == "birthDay" ? "12" : "31");
}

void TestEntryEditor::futureDateRefused_data()
{
    QTest::addColumn<QStringList>("date");
    QTest::addColumn<QByteArray>("setField"); // empty: accepted
    QTest::addColumn<QString>("setTo");
    QTest::newRow("15 March 2024: accepted") << QStringList{"15", "3", "2024"} << QByteArray() << "";
    QTest::newRow("today: accepted") << QStringList{"10", "6", "2024"} << QByteArray() << "";
    QTest::newRow("31 December 2023: accepted") << QStringList{"31", "12", "2023"} << QByteArray() << "";
    QTest::newRow("15 June 2024: the day")
        << QStringList{"15", "6", "2024"} << QByteArray("birthDay") << "10";
    QTest::newRow("1 July 2024: the month")
        << QStringList{"1", "7", "2024"} << QByteArray("birthMonth") << "06";
    QTest::newRow("1 January 2025: the year")
        << QStringList{"1", "1", "2025"} << QByteArray("birthYear") << "2024";
    QTest::newRow("31 December 2025: the year first")
        << QStringList{"31", "12", "2025"} << QByteArray("birthYear") << "2024";
    QTest::newRow("typed 45.13.2024: cleaned, then the month")
        << QStringList{"45", "13", "2024"} << QByteArray("birthMonth") << "06";
}

void TestEntryEditor::futureDateRefused()
{
    QFETCH(QStringList, date);
    QFETCH(QByteArray, setField);
    QFETCH(QString, setTo);
    open();
    input("name")->setText("Dora");
    input("birthDay")->setText(date[0]);
    input("birthMonth")->setText(date[1]);
    input("birthYear")->setText(date[2]);
    QTest::mouseClick(button("save"), Qt::LeftButton);

    if (setField.isEmpty()) {
        QCOMPARE(list_.entryCount(), 4);
        QVERIFY(desktop_.messages.isEmpty());
        QCOMPARE(savedRows_, QList<int>{3});
        QVERIFY(!editor_->isVisible());
        return;
    }
    QCOMPARE(list_.entryCount(), 3);
    QCOMPARE(desktop_.messages, (QList<Box>{{slot(language_, gw::Text::FutureDateTitle),
                                             slot(language_, gw::Text::FutureDateText), false}}));
    QCOMPARE(desktop_.beeps, 0);
    QVERIFY(editor_->isVisible());
    QCOMPARE(input(setField)->text(), setTo);
    // The next cleaning turns a two-digit month or day into its plain number.
    typeInto("name", "Doris");
    QCOMPARE(input(setField)->text(), QString::number(setTo.toInt()));
}

void TestEntryEditor::yearUnknown_data()
{
    QTest::addColumn<QByteArray>("storedYear"); // null: adding
    QTest::addColumn<bool>("openedTicked");
    QTest::addColumn<QByteArray>("action"); // "tick", "untick" or nothing
    QTest::addColumn<QStringList>("dayMonth");
    QTest::addColumn<QByteArray>("savedYear"); // null: refused as a future date

    // Today is 10 June 2024.
    const QByteArray adding;
    const QByteArray refused;
    QTest::newRow("adding, ticked: saved without a year")
        << adding << false << QByteArray("tick") << QStringList{"15", "3"} << QByteArray("");
    QTest::newRow("ticked: a day later this year is no future date")
        << adding << false << QByteArray("tick") << QStringList{"11", "6"} << QByteArray("");
    QTest::newRow("ticked: 31 December")
        << adding << false << QByteArray("tick") << QStringList{"31", "12"} << QByteArray("");
    QTest::newRow("not ticked: the same day is refused")
        << adding << false << QByteArray() << QStringList{"11", "6"} << refused;
    QTest::newRow("opening an entry without a year ticks the box")
        << QByteArray("") << true << QByteArray() << QStringList{"15", "3"} << QByteArray("");
    QTest::newRow("a year without digits is no year")
        << QByteArray("n/a") << true << QByteArray() << QStringList{"15", "3"} << QByteArray("");
    QTest::newRow("unticked: the current year comes back")
        << QByteArray("") << true << QByteArray("untick") << QStringList{"15", "3"} << QByteArray("2024");
    QTest::newRow("unticked: then checked with the year")
        << QByteArray("") << true << QByteArray("untick") << QStringList{"15", "12"} << refused;
    QTest::newRow("a known year is not ticked")
        << QByteArray("1980") << false << QByteArray() << QStringList{"15", "12"} << QByteArray("1980");
    QTest::newRow("ticking a known year saves none")
        << QByteArray("1980") << false << QByteArray("tick") << QStringList{"15", "12"} << QByteArray("");
}

void TestEntryEditor::yearUnknown()
{
    QFETCH(QByteArray, storedYear);
    QFETCH(bool, openedTicked);
    QFETCH(QByteArray, action);
    QFETCH(QStringList, dayMonth);
    QFETCH(QByteArray, savedYear);
    if (!storedYear.isNull())
        list_.entries[1].birthYear = storedYear.toStdString();
    open(storedYear.isNull() ? -1 : 1);
    auto *box = editor_->findChild<QCheckBox *>("yearUnknown");
    QVERIFY(box);
    QCOMPARE(box->text(), slot(language_, gw::Text::YearUnknownCheckBox));
    QCOMPARE(box->isChecked(), openedTicked);
    QCOMPARE(input("birthYear")->isEnabled(), !openedTicked);
    if (openedTicked)
        QCOMPARE(input("birthYear")->text(), QString());
    if (!action.isEmpty()) {
        QTest::mouseClick(box, Qt::LeftButton);
        QCOMPARE(box->isChecked(), action == "tick");
        QCOMPARE(input("birthYear")->isEnabled(), action != "tick");
    }
    if (storedYear.isNull())
        input("name")->setText("Dora");
    input("birthDay")->setText(dayMonth[0]);
    input("birthMonth")->setText(dayMonth[1]);
    // Cleaning leaves the disabled year alone: an empty year does not become 1500.
    typeInto("giftIdeas", "Tee");
    if (box->isChecked())
        QCOMPARE(input("birthYear")->text().isEmpty(), openedTicked);
    QTest::mouseClick(button("save"), Qt::LeftButton);

    if (savedYear.isNull()) {
        QCOMPARE(desktop_.messages.size(), 1);
        QCOMPARE(desktop_.messages.first().text, slot(language_, gw::Text::FutureDateText));
        QVERIFY(editor_->isVisible());
        return;
    }
    QVERIFY(desktop_.messages.isEmpty());
    const BirthdayEntry &saved = list_.entries[static_cast<std::size_t>(savedRows_.value(0, 1))];
    QCOMPARE(bytesOf(saved.birthYear), savedYear);
    QCOMPARE(QString::fromStdString(saved.birthDay), dayMonth[0]);
    QCOMPARE(QString::fromStdString(saved.birthMonth), dayMonth[1]);
}

void TestEntryEditor::nameChecks_data()
{
    QTest::addColumn<int>("index"); // -1: adding
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("year");
    QTest::addColumn<int>("refusedWith"); // text slot, 0: stored
    QTest::addColumn<bool>("beep");
    QTest::newRow("adding without a name") << -1 << ""
                                           << "1990" << 75 << true;
    QTest::newRow("adding a name that exists") << -1 << "Bert"
                                               << "1990" << 74 << true;
    QTest::newRow("adding a name in another case") << -1 << "bert"
                                                   << "1990" << 0 << false;
    QTest::newRow("adding a name with a blank more") << -1 << "Bert "
                                                     << "1990" << 0 << false;
    QTest::newRow("changing to no name") << 0 << ""
                                         << "1990" << 75 << true;
    QTest::newRow("changing to another entry's name") << 0 << "Carla"
                                                      << "1990" << 0 << false;
    QTest::newRow("changing keeps its own name") << 1 << "Bert"
                                                 << "1990" << 0 << false;
    QTest::newRow("no name comes before a future date") << -1 << ""
                                                        << "2030" << 75 << true;
    QTest::newRow("a future date comes before the duplicate") << -1 << "Bert"
                                                              << "2030" << 73 << false;
}

void TestEntryEditor::nameChecks()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(QString, year);
    QFETCH(int, refusedWith);
    QFETCH(bool, beep);
    const BirthdayList before = list_;
    open(index);
    input("name")->setText(name);
    input("birthYear")->setText(year);
    const bool stored = editor_->save();

    QCOMPARE(stored, refusedWith == 0);
    QCOMPARE(desktop_.beeps, beep ? 1 : 0);
    if (!stored) {
        QCOMPARE(list_, before);
        QCOMPARE(desktop_.messages.size(), 1);
        QCOMPARE(desktop_.messages[0].text, slot(language_, refusedWith));
        QCOMPARE(desktop_.messages[0].beepBefore, beep);
        if (refusedWith != 73)
            QCOMPARE(desktop_.messages[0].title, slot(language_, gw::Text::ErrorTitle));
        QVERIFY(editor_->isVisible());
        return;
    }
    QVERIFY(desktop_.messages.isEmpty());
    const int row = index < 0 ? 3 : index;
    QCOMPARE(list_.entryCount(), index < 0 ? 4 : 3);
    QCOMPARE(QString::fromStdString(list_.entries[static_cast<std::size_t>(row)].name), name);
    QCOMPARE(savedRows_, QList<int>{row});
    QCOMPARE(editor_->result(), int(QDialog::Accepted));
}

void TestEntryEditor::storesEveryFieldAsTyped()
{
    open();
    // Unticked, every text field distinct, line breaks pasted into two of them.
    editor_->findChild<QCheckBox *>("remindOn")->setChecked(false);
    input("name")->setText("  Eva  M\u00fcller ");
    input("birthDay")->setText("07");
    input("birthMonth")->setText("12");
    input("birthYear")->setText("1970");
    input("giftIdeas")->setText("Buch\r\nTee");
    input("contactLine1")->setText("Line one\nstill one");
    input("contactLine2")->setText("line 2");
    input("contactLine3")->setText("line 3");
    input("contactField1")->setText("0123 4567");
    input("contactField2")->setText("eva@example.org");
    input("facebookLink")->setText("fb");
    input("googlePlusLink")->setText("gp");
    input("twitterLink")->setText("tw");
    input("picturePath")->setText("/home/eva/eva.png");
    QVERIFY(editor_->save());

    BirthdayEntry expected;
    expected.name = "  Eva  M\xc3\xbcller ";
    expected.birthDay = "7";
    expected.birthMonth = "12";
    expected.birthYear = "1970";
    expected.remindOn = "0";
    expected.remindArmed = "1";
    expected.picturePath = "/home/eva/eva.png";
    expected.contactField1 = "0123 4567";
    expected.contactField2 = "eva@example.org";
    expected.contactLine1 = "Line one still one";
    expected.contactLine2 = "line 2";
    expected.contactLine3 = "line 3";
    expected.facebookLink = "fb";
    expected.googlePlusLink = "gp";
    expected.twitterLink = "tw";
    expected.giftIdeas = "Buch Tee";
    QCOMPARE(list_.entryCount(), 4);
    QVERIFY(list_.entries[3] == expected);
}

void TestEntryEditor::changeKeepsUntouchedBytes()
{
    BirthdayEntry &e = list_.entries[2];
    e.remindArmed = "0";
    e.contactLine1 = "Stra\xdf"
                     "e 5"; // Latin-1, not UTF-8
    e.birthDay = "05";
    open(2);
    input("giftIdeas")->setText("Schal");
    QVERIFY(editor_->save());

    const BirthdayEntry &saved = list_.entries[2];
    QCOMPARE(saved.remindArmed, "1");
    QCOMPARE(bytesOf(saved.contactLine1), QByteArray("Stra\xdf"
                                                     "e 5"));
    QCOMPARE(saved.birthDay, "5");
    QCOMPARE(saved.giftIdeas, "Schal");
    QCOMPARE(saved.name, "Carla");
    QCOMPARE(list_.entries[0], entry("Anna", "1", "1", "1980"));
    QCOMPARE(savedRows_, QList<int>{2});
}

void TestEntryEditor::cancelStoresNothing()
{
    const BirthdayList before = list_;
    open(1);
    input("name")->setText("Changed");
    QTest::mouseClick(button("cancel"), Qt::LeftButton);
    QVERIFY(!editor_->isVisible());
    QCOMPARE(editor_->result(), int(QDialog::Rejected));

    open();
    input("name")->setText("New");
    editor_->close(); // the close box
    QVERIFY(!editor_->isVisible());

    QCOMPARE(list_, before);
    QVERIFY(savedRows_.isEmpty());
}

void TestEntryEditor::listChangedUnderTheEditor_data()
{
    // The editor opens on Bert (index 1 of "Anna Bert Carla"); the list then
    // becomes "meanwhile", and the user types the gift idea "Book" and saves.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("row");
    QTest::newRow("unchanged") << "Anna Bert Carla"
                               << "Anna Bert+Book Carla" << 1;
    QTest::newRow("moved down") << "Zoe Anna Bert Carla"
                                << "Zoe Anna Bert+Book Carla" << 2;
    QTest::newRow("moved up") << "Bert Carla"
                              << "Bert+Book Carla" << 0;
    QTest::newRow("changed meanwhile: both changes kept") << "Anna Bert#555 Carla"
                                                          << "Anna Bert+Book#555 Carla" << 1;
    QTest::newRow("changed meanwhile and moved") << "Carla Anna Bert#555"
                                                 << "Carla Anna Bert+Book#555" << 2;
    QTest::newRow("gone: kept as a new entry") << "Anna Carla"
                                               << "Anna Carla Bert+Book" << 2;
    QTest::newRow("another person at its place") << "Anna Dora Carla"
                                                 << "Anna Dora Carla Bert+Book" << 3;
    QTest::newRow("two changed Berts: neither written over") << "Anna Bert#1 Bert#2 Carla"
                                                             << "Anna Bert#1 Bert#2 Carla Bert+Book" << 4;
    QTest::newRow("equal duplicates: the first") << "Bert Anna Bert Carla"
                                                 << "Bert+Book Anna Bert Carla" << 0;
}

void TestEntryEditor::listChangedUnderTheEditor()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, expected);
    QFETCH(int, row);
    open(1);
    list_ = wordsList(meanwhile);
    input("giftIdeas")->setText("Book");
    QVERIFY(editor_->save());
    QCOMPARE(wordsOf(list_), expected);
    QCOMPARE(savedRows_, QList<int>{row});
    QCOMPARE(editor_->storedIndex(), row);
    // Only the person opened is ever taken the place of; otherwise the entry is new.
    const bool replaced = list_.entryCount() == wordsList(meanwhile).entryCount();
    QCOMPARE(editor_->replaced().has_value(), replaced);
    if (replaced)
        QCOMPARE(editor_->replaced()->name, "Bert");
}

void TestEntryEditor::pictureChooser_data()
{
    QTest::addColumn<QString>("chosen");  // "%1" stands for the picture folder
    QTest::addColumn<int>("refusedWith"); // text slot, 0: taken, -1: cancelled
    QTest::newRow("cancelled") << "" << -1;
    QTest::newRow("listed exactly") << "%1/photo.png" << 0;
    QTest::newRow("listed in another letter case") << "%1/Photo.png" << 78;
    QTest::newRow("not there") << "%1/other.png" << 78;
    QTest::newRow("folder not there") << "%1/gone/photo.png" << 78;
    QTest::newRow("name with a question mark") << "%1/photo?.png" << 79;
    QTest::newRow("name with a control character") << "%1/ph\toto.png" << 79;
    QTest::newRow("name with a backslash part") << "%1/photo\\" << 79;
}

void TestEntryEditor::pictureChooser()
{
    QFETCH(QString, chosen);
    QFETCH(int, refusedWith);
    QTemporaryDir pictures;
    QVERIFY(testsupport::writeBytes(pictures.filePath("photo.png"), "not decoded here"));
    if (!chosen.isEmpty())
        chosen = chosen.arg(pictures.path());
    desktop_.fileAnswers.enqueue(chosen);

    open();
    input("picturePath")->setText("/old/picture.png");
    input("birthDay")->setText("45"); // the button cleans the date inputs first
    QTest::mouseClick(button("choosePicture"), Qt::LeftButton);

    QCOMPARE(input("birthDay")->text(), "31");
    QCOMPARE(desktop_.fileDialogs, QStringList{slot(language_, gw::Text::PictureChooserTitle) + u'\n' +
                                               slot(language_, gw::Text::PictureFilterPrefix) +
                                               "(*.bmp,*.png,*.jpg)|*.bmp;*.png;*.jpg|Bitmap (*.bmp)|*.bmp|"
                                               "Portable Network Graphic (*.png)|*.png|"
                                               "Joint Photographic Experts Group (*.jpg)|*.jpg"});
    if (refusedWith > 0) {
        QCOMPARE(desktop_.messages,
                 (QList<Box>{{slot(language_, gw::Text::ErrorTitle), slot(language_, refusedWith), true}}));
        QCOMPARE(input("picturePath")->text(), "/old/picture.png");
        return;
    }
    QVERIFY(desktop_.messages.isEmpty());
    QCOMPARE(input("picturePath")->text(), refusedWith == 0 ? chosen : "/old/picture.png");
}

QTEST_MAIN(TestEntryEditor)
#include "test_entryeditor.moc"
