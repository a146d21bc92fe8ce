// The reminder window and its contact window: texts, the gift search, the
// contact toggle, the link buttons, a dismissed window that stays inert,
// and renders to look at.
#include "desktop/colours.h"
#include "reminderfixture.h"

#include "desktop/builtinpictures.h"
#include "desktop/fonts.h"
#include "desktop/textconv.h"

#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

using reminderfixture::slotText;

Q_DECLARE_METATYPE(std::optional<int>)

namespace {

gw::LanguageTable testLanguage()
{
    return *gw::parseLanguage(reminderfixture::languageBytes().toStdString());
}

gw::ReminderLook lookWith(const gw::LanguageTable &language)
{
    gw::ReminderLook look;
    look.language = &language;
    look.fonts = {*gw::createFont("Arial", 15, true, true), *gw::createFont("Arial", 11, true, false),
                  *gw::createFont("Arial", 8, true, false), *gw::createFont("Courier New", 42, true, false)};
    look.pictures = {gw::builtinPicture(gw::BuiltinPicture::Cake),
                     gw::builtinPicture(gw::BuiltinPicture::MousePointer),
                     gw::builtinPicture(gw::BuiltinPicture::GiftBox),
                     gw::builtinPicture(gw::BuiltinPicture::Facebook),
                     gw::builtinPicture(gw::BuiltinPicture::GooglePlus),
                     gw::builtinPicture(gw::BuiltinPicture::Twitter)};
    look.accent = gw::colourFromSetting("2004735");
    return look;
}

gw::BirthdayEntry sample()
{
    gw::BirthdayEntry e = reminderfixture::person("Ada Lovelace", 3);
    e.birthDay = "05";
    e.birthMonth = "7";
    e.contactLine1 = "12 Garden Lane";
    e.contactLine2 = "Bristol";
    e.contactLine3 = "BS1 4DJ";
    e.contactField1 = "0117 496 0000";
    e.contactField2 = "ada@example.org";
    e.facebookLink = "https://facebook.example/ada";
    e.twitterLink = "https://twitter.example/ada";
    e.giftIdeas = "a telescope";
    return e;
}

// A click at a point of the window, delivered to whatever lies on top there.
void clickAt(QWidget &window, QPoint p, Qt::MouseButton button = Qt::LeftButton)
{
    QWidget *target = window.childAt(p);
    QVERIFY(target);
    QTest::mouseClick(target, button, {}, target->mapFrom(&window, p));
}

} // namespace

class TestReminderWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void lines_data();
    void lines();
    void giftSearch_data();
    void giftSearch();
    void contactToggle();
    void linkButtons_data();
    void linkButtons();
    void dismissedWindowStaysInert();
    void render_data();
    void render();
};

void TestReminderWindow::lines_data()
{
    QTest::addColumn<QByteArray>("year");
    QTest::addColumn<int>("daysLeft");
    QTest::addColumn<std::optional<int>>("age");
    QTest::addColumn<QString>("daysLine");
    QTest::addColumn<QString>("ageLine"); // empty: no age line at all
    QTest::addColumn<QString>("birthDate");

    const QByteArray y1990("1990");
    QTest::newRow("today") << y1990 << 0 << std::optional(34) << "S89"
                           << "S87 34"
                           << "S97 05.7.1990";
    QTest::newRow("tomorrow") << y1990 << 1 << std::optional(33) << "S90"
                              << "S87 34"
                              << "S97 05.7.1990";
    QTest::newRow("in 7 days") << y1990 << 7 << std::optional(33) << "S91 7 S92"
                               << "S87 34"
                               << "S97 05.7.1990";
    QTest::newRow("in 20 days, first birthday")
        << QByteArray("2024") << 20 << std::optional(0) << "S91 20 S92"
        << "S87 1"
        << "S97 05.7.2024";
    QTest::newRow("no year, today") << QByteArray() << 0 << std::optional<int>() << "S89" << QString()
                                    << "S97 05.7.";
    QTest::newRow("no year, in 7 days")
        << QByteArray() << 7 << std::optional<int>() << "S91 7 S92" << QString() << "S97 05.7.";
}

void TestReminderWindow::lines()
{
    QFETCH(QByteArray, year);
    QFETCH(int, daysLeft);
    QFETCH(std::optional<int>, age);
    QFETCH(QString, daysLine);
    QFETCH(QString, ageLine);
    QFETCH(QString, birthDate);

    const gw::LanguageTable language = testLanguage();
    const gw::ReminderLook look = lookWith(language);
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<gw::ContactWindow> contact;
    gw::BirthdayEntry entry = sample();
    entry.birthYear = year.toStdString();
    gw::ReminderWindow w(look, entry, daysLeft, age, QImage(), desktop, contact);

    QCOMPARE(reminderfixture::named<QLabel>(w, "daysLine")->text(), daysLine);
    QCOMPARE(reminderfixture::named<QLabel>(w, "ageLine")->text(), ageLine);
    QCOMPARE(reminderfixture::named<QLabel>(w, "ageLine")->isHidden(), ageLine.isEmpty());
    // The date as stored, not as a number.
    QCOMPARE(reminderfixture::named<QLabel>(w, "birthDateLine")->text(), birthDate);
    QCOMPARE(reminderfixture::named<QLabel>(w, "nameLine")->text(), "Ada Lovelace");
    // The accent colour is stored as red + 256 green + 65536 blue.
    QCOMPARE(reminderfixture::named<QLabel>(w, "nameLine")->palette().color(QPalette::WindowText),
             QColor(255, 150, 30));
    QCOMPARE(w.windowTitle(), "S85");
    QCOMPARE(w.size(), QSize(452, 264));
    QCOMPARE(w.minimumSize(), w.maximumSize());
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!reminderfixture::named<QCheckBox>(w, "dismissBox")->isChecked());
    QVERIFY(!reminderfixture::named<QPushButton>(w, "contactButton")->isChecked());
    QCOMPARE(reminderfixture::named<QPushButton>(w, "contactButton")->text(), "S98 >>");
    // The link is W wide, centred on x 164.
    QCOMPARE(reminderfixture::named<QLabel>(w, "giftLink")->geometry(), QRect(104, 200, 120, 15));
}

void TestReminderWindow::giftSearch_data()
{
    QTest::addColumn<QString>("giftIdeas");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("keywords");

    const QPoint onText(164, 207);
    QTest::newRow("3 characters") << "pen" << onText << "left"
                                  << "pen";
    QTest::newRow("2 characters") << "CD" << onText << "left"
                                  << "geschenk";
    QTest::newRow("empty") << "" << onText << "left"
                           << "geschenk";
    QTest::newRow("blank and ampersand") << "tea & cake" << onText << "left"
                                         << "tea%20%26%20cake";
    QTest::newRow("over the gift box") << "pen" << QPoint(290, 210) << "left"
                                       << "pen";
    QTest::newRow("corner of the area") << "pen" << QPoint(5, 195) << "left"
                                        << "pen";
    QTest::newRow("right click") << "pen" << onText << "right"
                                 << "";
    QTest::newRow("double click searches once") << "pen" << onText << "double"
                                                << "pen";
    QTest::newRow("below the area") << "pen" << QPoint(100, 236) << "left"
                                    << "";
}

void TestReminderWindow::giftSearch()
{
    QFETCH(QString, giftIdeas);
    QFETCH(QPoint, at);
    QFETCH(QString, how);
    QFETCH(QString, keywords);

    const gw::LanguageTable language = testLanguage();
    const gw::ReminderLook look = lookWith(language);
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<gw::ContactWindow> contact;
    gw::BirthdayEntry entry = sample();
    entry.giftIdeas = gw::toStored(giftIdeas);
    gw::ReminderWindow w(look, entry, 3, 33, QImage(), desktop, contact);
    w.show();

    QWidget *target = w.childAt(at);
    if (!target)
        target = &w;
    const QPoint local = target->mapFrom(&w, at);
    if (how == "right") {
        QTest::mouseClick(target, Qt::RightButton, {}, local);
    } else if (how == "double") {
        QTest::mouseClick(target, Qt::LeftButton, {}, local);
        QTest::mouseDClick(target, Qt::LeftButton, {}, local);
    } else {
        QTest::mouseClick(target, Qt::LeftButton, {}, local);
    }

    if (keywords.isEmpty()) {
        QVERIFY(desktop.openedAddresses.isEmpty());
        return;
    }
    QCOMPARE(desktop.openedAddresses.size(), 1);
    const QString address = desktop.openedAddresses.first();
    QVERIFY2(address.endsWith("/gp/search?ie=UTF8&camp=1638&creative=6742&index=aps&keywords=" + keywords +
                              "&linkCode=ur2&tag=marlpit0k-21"),
             qPrintable(address));
    QVERIFY(address.startsWith("https://"));
    QVERIFY(!w.isDismissed());
}

void TestReminderWindow::contactToggle()
{
    const gw::LanguageTable language = testLanguage();
    const gw::ReminderLook look = lookWith(language);
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<gw::ContactWindow> contact;
    gw::ReminderWindow w(look, sample(), 3, 33, QImage(), desktop, contact);
    w.placeAt("100", "80");
    w.show();

    QTest::mouseClick(reminderfixture::named<QPushButton>(w, "contactButton"), Qt::LeftButton);
    gw::ContactWindow *open = w.contactWindow();
    QVERIFY(open);
    QVERIFY(open->isVisible());
    QCOMPARE(reminderfixture::named<QPushButton>(w, "contactButton")->text(), "<< S98");
    QCOMPARE(open->windowTitle(), "CONTACT");
    QVERIFY(open->windowFlags() & Qt::Tool);
    QCOMPARE(open->size(), QSize(210, 265));
    QCOMPARE(open->frameGeometry().topLeft(), w.frameGeometry().topLeft() + QPoint(467, 0));
    QCOMPARE(reminderfixture::named<QLabel>(*open, "contactHeader")->text(), "S98");
    QCOMPARE(open->contactLines()->toPlainText(), "12 Garden Lane\nBristol\nBS1 4DJ");
    QVERIFY(open->contactLines()->isReadOnly());
    QCOMPARE(reminderfixture::named<QLineEdit>(*open, "contactField1")->text(), "0117 496 0000");
    QCOMPARE(reminderfixture::named<QLineEdit>(*open, "contactField2")->text(), "ada@example.org");
    QVERIFY(reminderfixture::named<QLineEdit>(*open, "contactField2")->isReadOnly());
    const QStringList captions = {open->findChild<QGroupBox *>("linesFrame")->title(),
                                  open->findChild<QGroupBox *>("field1Frame")->title(),
                                  open->findChild<QGroupBox *>("field2Frame")->title(),
                                  open->findChild<QGroupBox *>("linksFrame")->title()};
    QCOMPARE(captions, (QStringList{"S60", "S62", "S66", "S68"}));

    // Released: the window goes.
    QTest::mouseClick(reminderfixture::named<QPushButton>(w, "contactButton"), Qt::LeftButton);
    QVERIFY(!w.contactWindow());
    QVERIFY(!open->isVisible());
    QCOMPARE(reminderfixture::named<QPushButton>(w, "contactButton")->text(), "S98 >>");

    // Its close box releases the toggle button.
    QTest::mouseClick(reminderfixture::named<QPushButton>(w, "contactButton"), Qt::LeftButton);
    open = w.contactWindow();
    QVERIFY(open);
    open->close();
    QVERIFY(!reminderfixture::named<QPushButton>(w, "contactButton")->isChecked());
    QCOMPARE(reminderfixture::named<QPushButton>(w, "contactButton")->text(), "S98 >>");
    QVERIFY(!w.contactWindow());
    QVERIFY(!open->isVisible());
    QVERIFY(!w.isDismissed());
}

void TestReminderWindow::linkButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("link"); // empty: the sample's own
    QTest::addColumn<QString>("opened");

    QTest::newRow("Facebook") << 0 << ""
                              << "https://facebook.example/ada";
    QTest::newRow("Google+ empty") << 1 << ""
                                   << "";
    QTest::newRow("Twitter") << 2 << ""
                             << "https://twitter.example/ada";
    // Enabled, since the field is not empty, but never handed to the desktop.
    QTest::newRow("a file") << 0 << "file:///etc/passwd"
                            << "";
    QTest::newRow("a program") << 1 << "/usr/bin/xterm"
                               << "";
    QTest::newRow("script") << 2 << "javascript:alert(1)"
                            << "";
}

void TestReminderWindow::linkButtons()
{
    QFETCH(int, button);
    QFETCH(QString, link);
    QFETCH(QString, opened);

    const gw::LanguageTable language = testLanguage();
    const gw::ReminderLook look = lookWith(language);
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<gw::ContactWindow> contact;
    gw::BirthdayEntry entry = sample();
    if (!link.isEmpty())
        entry.field(12 + button) = link.toStdString();
    gw::ReminderWindow w(look, entry, 3, 33, QImage(), desktop, contact);
    w.show();
    reminderfixture::named<QPushButton>(w, "contactButton")->click();
    QPushButton *linkButton = w.contactWindow()->linkButton(button);

    QCOMPARE(linkButton->isEnabled(), !opened.isEmpty() || !link.isEmpty());
    QTest::mouseClick(linkButton, Qt::LeftButton);
    QCOMPARE(desktop.openedAddresses, opened.isEmpty() ? QStringList{} : QStringList{opened});
}

void TestReminderWindow::dismissedWindowStaysInert()
{
    const gw::LanguageTable language = testLanguage();
    const gw::ReminderLook look = lookWith(language);
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<gw::ContactWindow> contact;
    auto first = std::make_unique<gw::ReminderWindow>(look, sample(), 3, 33, QImage(), desktop, contact);
    first->show();
    reminderfixture::named<QPushButton>(*first, "contactButton")->click();
    QPointer<gw::ContactWindow> firstContact = first->contactWindow();
    QTest::mouseClick(reminderfixture::named<QPushButton>(*first, "okButton"), Qt::LeftButton);
    QVERIFY(first->isDismissed());
    first->waitForDismissal(); // returns at once

    // The contact window went with the reminder, the toggle released.
    QVERIFY(firstContact);
    QVERIFY(!firstContact->isVisible());
    QVERIFY(!first->contactWindow());
    QVERIFY(!reminderfixture::named<QPushButton>(*first, "contactButton")->isChecked());
    QCOMPARE(reminderfixture::named<QPushButton>(*first, "contactButton")->text(), "S98 >>");

    // Nothing reacts any more, and nothing closes.
    QTest::mouseClick(reminderfixture::named<QPushButton>(*first, "contactButton"), Qt::LeftButton);
    reminderfixture::tickBox(*first);
    clickAt(*first, QPoint(164, 207));
    first->close();
    QVERIFY(first->isVisible());
    QVERIFY(!reminderfixture::named<QPushButton>(*first, "contactButton")->isChecked());
    QVERIFY(!first->contactWindow());
    QVERIFY(!reminderfixture::named<QCheckBox>(*first, "dismissBox")->isChecked());
    QVERIFY(!first->dismissedForThisBirthday());
    QVERIFY(desktop.openedAddresses.isEmpty());

    // The next window starts released and opens its own contact window.
    gw::BirthdayEntry other = sample();
    other.name = "Bert";
    first = std::make_unique<gw::ReminderWindow>(look, other, 1, 40, QImage(), desktop, contact);
    first->show();
    QVERIFY(!reminderfixture::named<QPushButton>(*first, "contactButton")->isChecked());
    reminderfixture::named<QPushButton>(*first, "contactButton")->click();
    QVERIFY(!firstContact);
    QVERIFY(first->contactWindow());
    QCOMPARE(first->contactWindow()->contactField1()->text(), "0117 496 0000");
}

void TestReminderWindow::render_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("daysLeft");     // below 0: a birthday that many days ago, missed
    QTest::addColumn<QString>("daysLine"); // checked when given

    for (const char *language : {"English", "Deutsch"})
        for (int daysLeft : {0, 1, 7})
            QTest::addRow("%s, %d days", language, daysLeft) << language << daysLeft << QString();
    QTest::newRow("English, missed yesterday") << "English" << -1 << "The birthday was yesterday.";
    QTest::newRow("English, missed 3 days ago") << "English" << -3 << "The birthday was 3 days ago.";
    QTest::newRow("Deutsch, missed yesterday") << "Deutsch" << -1 << "Der Geburtstag war gestern.";
    QTest::newRow("Deutsch, missed 3 days ago") << "Deutsch" << -3 << "Der Geburtstag war vor 3 Tagen.";
    QTest::newRow("English, no year, 7 days") << "English" << 7 << QString();
}

void TestReminderWindow::render()
{
    QFETCH(QString, language);
    QFETCH(int, daysLeft);
    QFETCH(QString, daysLine);

    const QString path = testsupport::sourceDir() + "/data/language/" + language + ".txt";
    const std::optional<gw::LanguageTable> table = gw::loadLanguage(path.toStdString());
    QVERIFY(table);
    const gw::ReminderLook look = lookWith(*table);
    testsupport::FakeDesktopServices desktop;
    std::unique_ptr<gw::ContactWindow> contact;
    QImage picture(117, 117, QImage::Format_RGB32);
    picture.fill(QColor(200, 170, 120));
    const bool withoutYear = QByteArray(QTest::currentDataTag()).contains("no year");
    gw::BirthdayEntry entry = sample();
    if (withoutYear)
        entry.birthYear.clear();
    gw::ReminderWindow w(look, entry, qMax(daysLeft, 0), withoutYear ? std::nullopt : std::optional(33),
                         picture, desktop, contact);
    if (daysLeft < 0) {
        w.showAsBelated(-daysLeft, 34);
        QCOMPARE(reminderfixture::named<QLabel>(w, "daysLine")->text(), daysLine);
        QCOMPARE(reminderfixture::named<QLabel>(w, "ageLine")->text(),
                 (language == "English" ? "Turned" : "Wurde") + QStringLiteral(" 34"));
    }
    w.show();
    reminderfixture::named<QPushButton>(w, "contactButton")->click();

    const QString folder = QDir::homePath() + "/renders";
    QDir().mkpath(folder);
    const QString name =
        QStringLiteral("%1/%2-%3%4").arg(folder, language).arg(daysLeft).arg(withoutYear ? "-noyear" : "");
    QVERIFY(w.grab().save(name + "-reminder.png"));
    QVERIFY(w.contactWindow()->grab().save(name + "-contact.png"));
    qInfo("renders in %s", qPrintable(folder));
}

QTEST_MAIN(TestReminderWindow)
#include "test_reminderwindow.moc"
