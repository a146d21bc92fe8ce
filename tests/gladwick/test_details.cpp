// The details panel: which entry a row shows, what is shown of it, and
// which picture.
#include "gladwick/entrydetails.h"

#include "desktop/textconv.h"
#include "entryfixture.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>
#include <memory>

using namespace entryfixture;
using gw::BirthdayList;

namespace {

const QColor defaultColour(10, 200, 10);
const QColor notExistingColour(200, 10, 10);
const QColor entryColour(10, 10, 200);

bool writePicture(const QString &path, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path, "PNG");
}

// What a picture handed to the panel was: one of the three, or nothing.
QString pictureName(const QImage &image)
{
    if (image.isNull())
        return QStringLiteral("none");
    const QColor c = image.pixelColor(0, 0);
    if (c == defaultColour)
        return QStringLiteral("default");
    if (c == notExistingColour)
        return QStringLiteral("notexisting");
    if (c == entryColour)
        return QStringLiteral("entry");
    return QStringLiteral("other");
}

// The panel's controls as the main window makes them, without the window.
struct Panel {
    QWidget host;
    gw::DetailsPanel controls;
    QStringList pictures; // every picture handed over, in order

    Panel()
    {
        controls.name = new QLabel(&host);
        controls.picture = new QLabel(&host);
        controls.birthDate = new QLineEdit(&host);
        controls.contactLines = new QPlainTextEdit(&host);
        controls.contactField1 = new QLineEdit(&host);
        controls.contactField2 = new QLineEdit(&host);
        for (QPushButton *&button : controls.linkButtons)
            button = new QPushButton(&host);
        controls.giftIdeas = new QLineEdit(&host);
    }

    void show(const QTreeWidget &rows, const BirthdayList &list, const QString &programFolder)
    {
        pictures.clear();
        gw::fillDetailsPanel(
            controls, [this](const QImage &image) { pictures.append(pictureName(image)); }, &rows, list,
            programFolder.toStdString());
    }

    QStringList texts() const
    {
        return {controls.name->text(),
                controls.birthDate->text(),
                controls.contactLines->toPlainText(),
                controls.contactField1->text(),
                controls.contactField2->text(),
                controls.giftIdeas->text()};
    }
    QList<bool> buttons() const
    {
        return {controls.linkButtons[0]->isEnabled(), controls.linkButtons[1]->isEnabled(),
                controls.linkButtons[2]->isEnabled()};
    }
};

// Rows as the All list shows them: the names in table order.
void fillRows(QTreeWidget &rows, const BirthdayList &list)
{
    rows.clear();
    for (int i = 0; i < list.entryCount(); ++i) {
        auto *row =
            new QTreeWidgetItem(QStringList{gw::toQt(list.entries[static_cast<std::size_t>(i)].name)});
        gw::markRow(row, list, i);
        rows.addTopLevelItem(row);
    }
}

} // namespace

class TestDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void showsTheRowsEntry();
    void emptiedWithoutSelection();
    void birthDate_data();
    void birthDate();
    void picture_data();
    void picture();
    void pictureDoesNotHoldThePanel();

private:
    QTemporaryDir program_;  // a program folder with its two pictures
    QTemporaryDir pictures_; // the user's pictures
    QString programFolder() const { return program_.path() + u'/'; }
};

void TestDetails::initTestCase()
{
    QVERIFY(writePicture(program_.filePath("data/default.png"), defaultColour));
    QVERIFY(writePicture(program_.filePath("data/notexisting.png"), notExistingColour));
    QVERIFY(writePicture(pictures_.filePath("anna.png"), entryColour));
    QVERIFY(testsupport::writeBytes(pictures_.filePath("broken.png"), "\x89PNG\r\n\x1a\n not a picture"));
}

void TestDetails::showsTheRowsEntry()
{
    BirthdayList list = listOf({"Anna", "Bert", "Anna", "M\xfcller"});
    gw::BirthdayEntry &later = list.entries[2];
    later.birthDay = "07";
    later.birthMonth = "3";
    later.birthYear = "1985";
    later.contactLine1 = "Anna Beispiel";
    later.contactLine3 = "12345 Musterstadt";
    later.contactField1 = "0123 456";
    later.contactField2 = "anna@example.org";
    later.giftIdeas = "Buch";
    later.facebookLink = "https://facebook.example/anna";
    later.twitterLink = "https://twitter.example/anna";
    later.picturePath = pictures_.filePath("anna.png").toStdString();
    list.entries[3].birthYear = "1950"; // a name kept in Latin-1 bytes
    QTreeWidget rows;
    fillRows(rows, list);
    Panel panel;

    // Each row named Anna shows its own entry.
    rows.setCurrentItem(rows.topLevelItem(0));
    panel.show(rows, list, programFolder());
    QCOMPARE(panel.texts().mid(0, 2), (QStringList{"Anna", "1.1.1980"}));
    for (int row : {2}) {
        rows.setCurrentItem(rows.topLevelItem(row));
        panel.show(rows, list, programFolder());
        QCOMPARE(panel.texts(), (QStringList{"Anna", "07.3.1985", "Anna Beispiel\n\n12345 Musterstadt",
                                             "0123 456", "anna@example.org", "Buch"}));
        QCOMPARE(panel.buttons(), (QList<bool>{true, false, true}));
        QCOMPARE(panel.controls.keptLinks, (std::array<std::string, 3>{"https://facebook.example/anna", "",
                                                                       "https://twitter.example/anna"}));
        QTRY_COMPARE(panel.pictures, (QStringList{"default", "entry"}));
    }

    rows.setCurrentItem(rows.topLevelItem(3));
    panel.show(rows, list, programFolder());
    QCOMPARE(panel.controls.birthDate->text(), "1.1.1950");

    // A name is shown as text, never read as markup.
    list.entries[1].name = "<b>Bert</b>";
    fillRows(rows, list);
    rows.setCurrentItem(rows.topLevelItem(1));
    panel.show(rows, list, programFolder());
    QCOMPARE(panel.controls.name->text(), "<b>Bert</b>");
    QCOMPARE(panel.controls.name->textFormat(), Qt::PlainText);
}

void TestDetails::birthDate_data()
{
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<QByteArray>("month");
    QTest::addColumn<QByteArray>("year");
    QTest::addColumn<QString>("shown");

    QTest::newRow("a year") << QByteArray("7") << QByteArray("3") << QByteArray("1985") << "7.3.1985";
    QTest::newRow("as stored") << QByteArray("07") << QByteArray("03") << QByteArray(" 1985x")
                               << "07.03. 1985x";
    QTest::newRow("no year: day, month and a dot")
        << QByteArray("15") << QByteArray("3") << QByteArray() << "15.3.";
    QTest::newRow("a year without digits")
        << QByteArray("15") << QByteArray("3") << QByteArray("--") << "15.3.";
}

void TestDetails::birthDate()
{
    QFETCH(QByteArray, day);
    QFETCH(QByteArray, month);
    QFETCH(QByteArray, year);
    QFETCH(QString, shown);
    BirthdayList list = listOf({"Anna"});
    list.entries[0].birthDay = day.toStdString();
    list.entries[0].birthMonth = month.toStdString();
    list.entries[0].birthYear = year.toStdString();
    QTreeWidget rows;
    fillRows(rows, list);
    rows.setCurrentItem(rows.topLevelItem(0));
    Panel panel;
    panel.show(rows, list, programFolder());
    QCOMPARE(panel.controls.birthDate->text(), shown);
}

void TestDetails::emptiedWithoutSelection()
{
    // An entry without a name is not what an unselected list shows.
    BirthdayList list = listOf({"Anna", ""});
    list.entries[0].facebookLink = "https://facebook.example/anna";
    list.entries[1].giftIdeas = "Tee";
    QTreeWidget rows;
    fillRows(rows, list);
    Panel panel;
    rows.setCurrentItem(rows.topLevelItem(0));
    panel.show(rows, list, programFolder());
    QCOMPARE(panel.buttons(), (QList<bool>{true, false, false}));

    rows.clearSelection();
    panel.show(rows, list, programFolder());
    QCOMPARE(panel.texts(), (QStringList{"", "", "", "", "", ""}));
    QCOMPARE(panel.buttons(), (QList<bool>{false, false, false}));
    QCOMPARE(panel.controls.keptLinks, (std::array<std::string, 3>{}));
    QCOMPARE(panel.pictures, QStringList{"default"});
}

void TestDetails::picture_data()
{
    QTest::addColumn<QString>("picturePath"); // "%1" stands for the pictures folder
    QTest::addColumn<bool>("withNotExisting");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no picture") << "" << true << "default";
    QTest::newRow("listed file") << "%1/anna.png" << true << "entry";
    QTest::newRow("file deleted since") << "%1/gone.png" << true << "notexisting";
    QTest::newRow("listed in another letter case") << "%1/Anna.png" << true << "notexisting";
    QTest::newRow("folder gone") << "%1/old/anna.png" << true << "notexisting";
    QTest::newRow("path names a folder") << "%1/" << true << "notexisting";
    QTest::newRow("listed but not a picture") << "%1/broken.png" << true << "notexisting";
    QTest::newRow("missing, and no fallback picture") << "%1/gone.png" << false << "none";
}

void TestDetails::picture()
{
    QFETCH(QString, picturePath);
    QFETCH(bool, withNotExisting);
    QFETCH(QString, shown);
    QTemporaryDir otherProgram;
    QString folder = programFolder();
    if (!withNotExisting) {
        QVERIFY(writePicture(otherProgram.filePath("data/default.png"), defaultColour));
        folder = otherProgram.path() + u'/';
    }
    BirthdayList list = listOf({"Anna"});
    if (!picturePath.isEmpty())
        list.entries[0].picturePath = picturePath.arg(pictures_.path()).toStdString();
    QTreeWidget rows;
    fillRows(rows, list);
    rows.setCurrentItem(rows.topLevelItem(0));
    Panel panel;
    panel.show(rows, list, folder);
    // The entry's own picture follows once decoded.
    QTRY_COMPARE(panel.pictures, (QStringList{"default", shown}));
}

void TestDetails::pictureDoesNotHoldThePanel()
{
    BirthdayList list = listOf({"Anna", "Bert"});
    list.entries[0].picturePath = pictures_.filePath("anna.png").toStdString();
    list.entries[1].picturePath = pictures_.filePath("anna.png").toStdString();
    QTreeWidget rows;
    fillRows(rows, list);
    Panel panel;

    // The decode waits behind a held worker: the panel is filled at once.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    QSemaphore release;
    pool->start([&release] { release.acquire(); });
    rows.setCurrentItem(rows.topLevelItem(0));
    panel.show(rows, list, programFolder());
    QCOMPARE(panel.controls.name->text(), "Anna");
    QCOMPARE(panel.pictures, QStringList{"default"});
    // Another entry chosen meanwhile: the first decode is dropped.
    rows.setCurrentItem(rows.topLevelItem(1));
    panel.show(rows, list, programFolder());
    release.release();
    QTRY_COMPARE(panel.pictures, (QStringList{"default", "entry"}));
    pool->waitForDone();
    QCoreApplication::processEvents();
    QCOMPARE(panel.pictures, (QStringList{"default", "entry"}));
    QCOMPARE(panel.controls.name->text(), "Bert");
    pool->setMaxThreadCount(threads);
}

QTEST_MAIN(TestDetails)
#include "test_details.moc"
