// The printed calendar and list, read back from the PDF as a reader sees it
// (poppler's pdftotext, pdffonts, pdftoppm), and printing and the exports
// from the main window's menu with a scripted desktop.
#include "appfixture.h"
#include "desktop/colours.h"
#include "gladwick/mainwindow.h"
#include "gladwick/printlayout.h"
#include "gladwick/printwindow.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <clocale>

using namespace appfixture;

namespace {

constexpr gw::CalendarDate today{15, 6, 2027};
const QColor accent(200, 30, 30);

// A picture that compresses about as badly as a photo: gradients, shapes, grain.
QImage photoLike(quint32 seed, QSize size = {300, 400})
{
    QRandomGenerator random(seed);
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromRgb(random.generate()));
    gradient.setColorAt(1, QColor::fromRgb(random.generate()));
    painter.fillRect(image.rect(), gradient);
    for (int i = 0; i < 6; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate()));
        painter.drawEllipse(QPoint(random.bounded(size.width()), random.bounded(size.height())), 20 + i * 9,
                            30 + i * 7);
    }
    painter.end();
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const int d = random.bounded(25) - 12;
            const QRgb p = line[x];
            line[x] = qRgb(std::clamp(qRed(p) + d, 0, 255), std::clamp(qGreen(p) + d, 0, 255),
                           std::clamp(qBlue(p) + d, 0, 255));
        }
    }
    return image;
}

// "P042 Zoë": a token no other name contains.
QString nameOf(int i)
{
    static const QStringList given{"Zoë", "Jörg", "Łukasz", "Anna", "Renée", "Søren", "Ines"};
    return QStringLiteral("P%1 %2").arg(i, 3, 10, QChar(u'0')).arg(given[i % given.size()]);
}

// count people on random days; each its own photo in folder when given.
gw::BirthdayList people(int count, const QString &photoFolder = {}, quint32 seed = 33)
{
    QRandomGenerator random(seed);
    gw::BirthdayList list;
    for (int i = 0; i < count; ++i) {
        const int month = random.bounded(1, 13);
        gw::BirthdayEntry e =
            testsupport::entry(nameOf(i).toStdString(), random.bounded(1, gw::daysInMonth(2000, month) + 1),
                               month, random.bounded(1930, 2024));
        if (i % 9 == 4)
            e.birthYear.clear();
        if (!photoFolder.isEmpty()) {
            const QString path = photoFolder + QStringLiteral("/%1.jpg").arg(i);
            if (!photoLike(quint32(i)).save(path, "JPEG", 90))
                qFatal("no photo");
            e.picturePath = gw::pathBytes(path);
        }
        list.entries.push_back(e);
    }
    return list;
}

gw::PrintJob job(const gw::BirthdayList &list, gw::PrintLayout layout,
                 const std::string &language = "English")
{
    const QString file =
        testsupport::stageDir() + "/data/language/" + QString::fromStdString(language) + ".txt";
    const gw::LanguageTable table = *gw::loadLanguage(gw::pathBytes(file));
    return gw::printJob(list, layout, table, language, accent, today);
}

QString writePdf(const QString &folder, const QString &name, const gw::PrintJob &job,
                 const QPageSize &paper = QPageSize(QPageSize::A4))
{
    const QString path = folder + u'/' + name;
    const QByteArray pdf = gw::pdfDocument(job, paper);
    if (pdf.isEmpty() || !testsupport::writeBytes(path, pdf))
        qFatal("no PDF");
    return path;
}

QString pageText(const QString &pdf, int page)
{
    return QString::fromUtf8(
        testsupport::runTool("/usr/bin/pdftotext", {"-f", QString::number(page), "-l", QString::number(page),
                                                    "-layout", pdf, "-"}));
}

int pageCount(const QString &pdf)
{
    const QString info = QString::fromUtf8(testsupport::runTool("/usr/bin/pdfinfo", {pdf}));
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
}

// Page 1 as a picture, also kept beside the test for looking at.
QImage rendered(const QString &pdf, const QString &keepAs)
{
    const QString stem = QStringLiteral(GLADWICK_BUILD_DIR "/tests/gladwick/printed-") + keepAs;
    testsupport::runTool("/usr/bin/pdftoppm",
                         {"-r", "70", "-png", "-singlefile", "-f", "1", "-l", "1", pdf, stem});
    return QImage(stem + ".png");
}

int pixelsNear(const QImage &image, const QColor &colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                     std::abs(c.blue() - colour.blue()) <
                 60;
        }
    }
    return n;
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useStagedModules(); }
    void calendarOfFiveHundredWithPhotos();
    void crowdedDays_data();
    void crowdedDays();
    void listPages_data();
    void listPages();
    void looks_data();
    void looks();
    void monthNames_data();
    void monthNames();
    void paper();
    void printWindow_data();
    void printWindow();
    void saveAsPdfFromTheMenu();
    void printFromTheMenu_data();
    void printFromTheMenu();
    void exportsFromTheMenu_data();
    void exportsFromTheMenu();
};

// Twelve pages, each with every name of its month and none of another; the
// fonts embedded; the photos scaled down to what the rows show.
void TestPrinting::calendarOfFiveHundredWithPhotos()
{
    QTemporaryDir dir;
    const gw::BirthdayList list = people(500, dir.path());
    const QString pdf = writePdf(dir.path(), "calendar.pdf", job(list, gw::PrintLayout::Calendar));
    const qint64 size = QFileInfo(pdf).size();
    qInfo("12 pages, 500 photos: %lld bytes", size);
    QVERIFY2(size < 5 * 1024 * 1024, qPrintable(QString::number(size)));
    QCOMPARE(pageCount(pdf), 12);
    for (int month = 1; month <= 12; ++month) {
        const QString text = pageText(pdf, month);
        for (int i = 0; i < list.entryCount(); ++i) {
            const bool here = std::stoi(list.entries[std::size_t(i)].birthMonth) == month;
            QVERIFY2(text.contains(nameOf(i)) == here,
                     qPrintable(QStringLiteral("%1 on page %2").arg(nameOf(i)).arg(month)));
        }
    }
    const QString fonts = QString::fromUtf8(testsupport::runTool("/usr/bin/pdffonts", {pdf}));
    const QStringList rows = fonts.split(u'\n', Qt::SkipEmptyParts).mid(2);
    QVERIFY(!rows.isEmpty());
    for (const QString &row : rows)
        QVERIFY2(row.contains(QRegularExpression(QStringLiteral("\\byes\\b.*\\byes\\b"))), qPrintable(row));
}

// However many share a day, the row holds them: smaller print on more lines,
// and past what still reads, "+n" for the rest.
void TestPrinting::crowdedDays_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("all");
    QTest::newRow("six") << 6 << true;
    QTest::newRow("twenty") << 20 << true;
    QTest::newRow("a hundred") << 100 << false;
}

void TestPrinting::crowdedDays()
{
    QFETCH(int, count);
    QFETCH(bool, all);
    QTemporaryDir dir;
    gw::BirthdayList list = people(count, dir.path());
    for (gw::BirthdayEntry &e : list.entries) {
        e.birthDay = "31";
        e.birthMonth = "4"; // no such day: printed on 30 April
    }
    const QString pdf = writePdf(dir.path(), "crowded.pdf", job(list, gw::PrintLayout::Calendar));
    const QString text = pageText(pdf, 4);
    int shown = 0;
    for (int i = 0; i < count; ++i)
        shown += text.contains(nameOf(i));
    if (all) {
        QCOMPARE(shown, count);
        QVERIFY(!text.contains(u'+'));
    } else {
        QVERIFY(shown > 20);
        QVERIFY2(text.contains(QStringLiteral("+%1").arg(count - shown)), qPrintable(text));
    }
    QVERIFY(!text.contains(
        QRegularExpression(QStringLiteral("^\\s*31\\b"), QRegularExpression::MultilineOption)));
}

void TestPrinting::listPages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("pageNumber");
    QTest::addColumn<QString>("ageTitle");
    QTest::newRow("English") << "English"
                             << "Page %1 of %2"
                             << "Age in 2027";
    QTest::newRow("German") << "Deutsch"
                            << "Seite %1 von %2"
                            << "Alter 2027";
}

// Everyone once, by month and day, the age reached this year, every page numbered.
void TestPrinting::listPages()
{
    QFETCH(QString, language);
    QFETCH(QString, pageNumber);
    QFETCH(QString, ageTitle);
    QTemporaryDir dir;
    gw::BirthdayList list = people(150);
    list.entries.push_back(testsupport::entry("Zacharias Known", 2, 1, 1990));
    gw::BirthdayEntry noYear = testsupport::entry("Yvonne Unknown", 3, 1, 1990);
    noYear.birthYear.clear();
    list.entries.push_back(noYear);
    const QString pdf =
        writePdf(dir.path(), "list.pdf", job(list, gw::PrintLayout::List, language.toStdString()));
    const int pages = pageCount(pdf);
    QVERIFY(pages >= 3);
    QString all;
    for (int p = 1; p <= pages; ++p) {
        const QString text = pageText(pdf, p);
        QVERIFY2(text.contains(pageNumber.arg(p).arg(pages)), qPrintable(text));
        QVERIFY(text.contains(ageTitle));
        all += text;
    }
    for (int i = 0; i < 150; ++i)
        QCOMPARE(all.count(nameOf(i)), 1);
    QVERIFY(all.contains(QRegularExpression(QStringLiteral("\\b2\\s+Zacharias Known\\s+1990\\s+37\\b"))));
    QVERIFY(all.contains(QRegularExpression(QStringLiteral("\\b3\\s+Yvonne Unknown\\s*\\n"))));
    // In order of the year's days: January's people before February's heading.
    const QString february = gw::printMonthNames(language.toStdString())[1];
    QVERIFY(all.indexOf(QStringLiteral("Zacharias Known")) < all.indexOf(february));
}

// Page 1 of each kind rendered, kept beside the test for looking at: the month
// in the user's language, the rules in the accent colour, the photos shown.
void TestPrinting::looks_data()
{
    QTest::addColumn<gw::PrintLayout>("layout");
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("photos");
    QTest::addColumn<QString>("heading");
    QTest::newRow("calendar English photos") << gw::PrintLayout::Calendar << "English" << true << "January";
    QTest::newRow("calendar German") << gw::PrintLayout::Calendar << "Deutsch" << false << "Januar";
    QTest::newRow("list English") << gw::PrintLayout::List << "English" << true << "January";
    QTest::newRow("list German") << gw::PrintLayout::List << "Deutsch" << false << "Januar";
}

void TestPrinting::looks()
{
    QFETCH(gw::PrintLayout, layout);
    QFETCH(QString, language);
    QFETCH(bool, photos);
    QFETCH(QString, heading);
    QTemporaryDir dir;
    const gw::BirthdayList list = people(120, photos ? dir.path() : QString());
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-');
    const QString pdf = writePdf(dir.path(), name + ".pdf", job(list, layout, language.toStdString()));
    QVERIFY(pageText(pdf, 1).contains(heading));
    const QImage page = rendered(pdf, name);
    QCOMPARE(page.size(), QSize(579, 819)); // A4 at 70 dpi
    QVERIFY(pixelsNear(page, accent) > 500);
    // A photo's colours are none of the page's own: black, greys, white and the accent.
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            const int spread =
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
            coloured += spread > 40 && std::abs(c.hue() - accent.hue()) > 20;
        }
    }
    QCOMPARE(coloured > 1000, photos && layout == gw::PrintLayout::Calendar);
}

void TestPrinting::monthNames_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("january");
    QTest::addColumn<QString>("december");
    QTest::newRow("English") << "English"
                             << "January"
                             << "December";
    QTest::newRow("Deutsch") << "Deutsch"
                             << "Januar"
                             << "Dezember";
    QTest::newRow("Français, capitalised") << "Français"
                                           << "Janvier"
                                           << "Décembre";
    QTest::newRow("Polski, the name on its own") << "Polski"
                                                 << "Styczeń"
                                                 << "Grudzień";
}

void TestPrinting::monthNames()
{
    QFETCH(QString, language);
    QFETCH(QString, january);
    QFETCH(QString, december);
    const auto names = gw::printMonthNames(language.toStdString());
    QCOMPARE(names[0], january);
    QCOMPARE(names[11], december);
}

void TestPrinting::paper()
{
    QCOMPARE(gw::printPaperFor(QPageSize(QPageSize::Letter)).id(), QPageSize::Letter);
    QCOMPARE(gw::printPaperFor(QPageSize(QPageSize::Legal)).id(), QPageSize::Letter);
    QCOMPARE(gw::printPaperFor(QPageSize(QPageSize::A4)).id(), QPageSize::A4);
    QCOMPARE(gw::printPaperFor(QPageSize(QPageSize::A5)).id(), QPageSize::A4);
    const std::string was = std::setlocale(LC_PAPER, nullptr);
    const auto restore = qScopeGuard([&] { std::setlocale(LC_PAPER, was.c_str()); });
    QVERIFY(std::setlocale(LC_PAPER, "C"));
    QCOMPARE(gw::localePaperSize().id(), QPageSize::A4);
    if (!std::setlocale(LC_PAPER, "en_US.UTF-8"))
        QSKIP("no en_US.UTF-8 locale here");
    QCOMPARE(gw::localePaperSize().id(), QPageSize::Letter);
}

namespace {

struct Running : RunningApp {
    explicit Running(const gw::BirthdayList &list)
        : RunningApp(list, {{gw::Settings::ThemeColour, gw::colourToSetting(accent)}}, today)
    {
    }
    QAction *action(const char *name) { return app->mainWindow()->findChild<QAction *>(QLatin1String(name)); }
    // Chooses in the print window when it opens; false when none opened.
    bool print(const char *layoutChoice, const char *button)
    {
        bool seen = false;
        QObject scope;
        QTimer::singleShot(0, &scope, [&] {
            auto *window = qobject_cast<gw::PrintWindow *>(QApplication::activeModalWidget());
            if (!window)
                return;
            seen = true;
            window->findChild<QRadioButton *>(QLatin1String(layoutChoice))->click();
            window->findChild<QPushButton *>(QLatin1String(button))->click();
        });
        action("printCalendarAction")->trigger();
        return seen;
    }
};

} // namespace

void TestPrinting::printWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "English";
    QTest::newRow("Deutsch") << "Deutsch";
}

// Every text whole, kept as a picture beside the test for looking at.
void TestPrinting::printWindow()
{
    QFETCH(QString, language);
    const QString file = testsupport::stageDir() + "/data/language/" + language + ".txt";
    gw::PrintWindow window(nullptr, *gw::loadLanguage(gw::pathBytes(file)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    for (QWidget *w : window.findChildren<QWidget *>()) {
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    }
    QCOMPARE(window.layout(), gw::PrintLayout::Calendar);
    window.findChild<QRadioButton *>("listLayoutChoice")->click();
    QCOMPARE(window.layout(), gw::PrintLayout::List);
    QVERIFY(window.grab().save(QStringLiteral(GLADWICK_BUILD_DIR "/tests/gladwick/print-window-") + language +
                               ".png"));
}

void TestPrinting::saveAsPdfFromTheMenu()
{
    Running r(gw::BirthdayList{{testsupport::entry("Ada Lovelace", 10, 12, 1815)}});
    QTemporaryDir dir;
    const QString path = dir.filePath("Birthdays.pdf");
    r.desktop.saveAnswers.enqueue(path);
    QVERIFY(r.print("listLayoutChoice", "savePdfButton"));
    QCOMPARE(r.desktop.saveDialogs.size(), 1);
    QCOMPARE(r.desktop.saveDialogs[0].filters.first(), QStringLiteral("PDF documents (*.pdf)"));
    QCOMPARE(r.desktop.messages.size(), 1);
    QCOMPARE(r.desktop.messages[0].text, "The birthday calendar was written to " + path + ".");
    QVERIFY(
        pageText(path, 1).contains(QRegularExpression(QStringLiteral("10\\s+Ada Lovelace\\s+1815\\s+212"))));
    QVERIFY(r.desktop.printDialogs.isEmpty());

    // Cancelled in the file chooser: nothing written, nothing said.
    QVERIFY(r.print("calendarLayoutChoice", "savePdfButton"));
    QCOMPARE(r.desktop.messages.size(), 1);
    // Into a folder: refused, the reason told after the beep.
    r.desktop.saveAnswers.enqueue(dir.path());
    QVERIFY(r.print("calendarLayoutChoice", "savePdfButton"));
    QCOMPARE(r.desktop.messages.last(),
             (testsupport::FakeDesktopServices::Box{
                 "Gladwick", dir.path() + " is not a regular file: nothing was written to it.", true}));
}

void TestPrinting::printFromTheMenu_data()
{
    QTest::addColumn<QPageSize>("printersPaper");
    QTest::addColumn<QString>("printed");
    QTest::newRow("A4 printer") << QPageSize(QPageSize::A4) << "595 x 842 pts (A4)";
    QTest::newRow("Letter printer") << QPageSize(QPageSize::Letter) << "612 x 792 pts (letter)";
    QTest::newRow("Legal printer: Letter") << QPageSize(QPageSize::Legal) << "612 x 792 pts (letter)";
}

void TestPrinting::printFromTheMenu()
{
    QFETCH(QPageSize, printersPaper);
    QFETCH(QString, printed);
    Running r(gw::BirthdayList{{testsupport::entry("Ada Lovelace", 10, 12, 1815)}});
    QTemporaryDir dir;
    const QString path = dir.filePath("printer.pdf");
    r.desktop.printersPaper = printersPaper;
    r.desktop.printAnswers.enqueue(path);
    QVERIFY(r.print("calendarLayoutChoice", "printButton"));
    QCOMPARE(r.desktop.printDialogs, QStringList{"Print the birthday calendar"});
    QVERIFY(r.desktop.messages.isEmpty());
    QCOMPARE(pageCount(path), 12);
    QVERIFY(pageText(path, 12).contains(QStringLiteral("Ada Lovelace")));
    QVERIFY(QString::fromUtf8(testsupport::runTool("/usr/bin/pdfinfo", {path})).contains(printed));

    // The print dialog cancelled, then the print window: nothing happens.
    QVERIFY(r.print("calendarLayoutChoice", "printButton"));
    QCOMPARE(r.desktop.printDialogs.size(), 2);
    QVERIFY(r.print("calendarLayoutChoice", "printCancelButton"));
    QCOMPARE(r.desktop.printDialogs.size(), 2);
    QVERIFY(r.desktop.messages.isEmpty());
    QCOMPARE(r.desktop.beeps, 0);
}

void TestPrinting::exportsFromTheMenu_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QByteArray>("start");
    QTest::newRow("vCard") << "exportContactsAction"
                           << "Export the contacts as vCard"
                           << "vCard address books (*.vcf)" << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\n");
    QTest::newRow("CSV") << "exportTableAction"
                         << "Export the list as a CSV table"
                         << "CSV tables (*.csv)" << QByteArray("Name,Day,Month,Year,Remind,");
}

void TestPrinting::exportsFromTheMenu()
{
    QFETCH(QString, item);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QByteArray, start);
    Running r(gw::BirthdayList{
        {testsupport::entry("Ada Lovelace", 10, 12, 1815), testsupport::entry("Bo", 1, 1, 2000)}});
    QVERIFY(r.action(qPrintable(item))->isVisible());
    QTemporaryDir dir;
    const QString path = dir.filePath("out");
    r.desktop.saveAnswers.enqueue(path);
    r.action(qPrintable(item))->trigger();
    QCOMPARE(r.desktop.saveDialogs.size(), 1);
    QCOMPARE(r.desktop.saveDialogs[0].title, title);
    QCOMPARE(r.desktop.saveDialogs[0].filters.first(), filter);
    QCOMPARE(r.desktop.messages.last(),
             (testsupport::FakeDesktopServices::Box{title, "2 entries exported to " + path + ".", false}));
    QVERIFY(testsupport::readBytes(path).startsWith(start));

    r.desktop.saveAnswers.enqueue(dir.filePath("no/such/folder/out"));
    r.action(qPrintable(item))->trigger();
    QCOMPARE(r.desktop.messages.last(),
             (testsupport::FakeDesktopServices::Box{
                 "Gladwick", dir.filePath("no/such/folder/out") + " could not be written.", true}));
}

QTEST_MAIN(TestPrinting)
#include "test_printing.moc"
