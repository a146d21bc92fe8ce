// Address-book import and calendar export through the main window's menu,
// with a scripted desktop and the real preview window.
#include "appfixture.h"
#include "core/backups.h"
#include "desktop/textconv.h"
#include "entryfixture.h"
#include "gladwick/importpreview.h"
#include "gladwick/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

using namespace appfixture;
using testsupport::FakeDesktopServices;

namespace {

QString fixture(const char *name)
{
    return testsupport::sourceDir() + "/tests/formats/fixtures/" + name;
}

struct Running : RunningApp {
    explicit Running(const gw::BirthdayList &list = {}, const std::string &language = "English")
        : RunningApp(list, {{gw::Settings::LanguageName, language}}, {24, 12, 2026})
    {
    }
    gw::MainWindow &window() { return *app->mainWindow(); }
    QAction *action(const char *name) { return window().findChild<QAction *>(QLatin1String(name)); }
    QStringList names() const
    {
        QStringList out;
        for (const gw::BirthdayEntry &e : app->list().entries)
            out << gw::toQt(e.name);
        return out;
    }
    QStringList tabZeroNames()
    {
        QTreeWidget *view = entryfixture::listOf(window(), 0);
        QStringList out;
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            out << view->topLevelItem(i)->text(0);
        out.sort();
        return out;
    }
    // Imports the file, doing `withPreview` in the preview while it is open.
    void importFile(const QString &path, const std::function<void(gw::ImportPreview &)> &withPreview)
    {
        desktop.fileAnswers.enqueue(path);
        bool seen = false;
        QObject scope; // the timer goes with this call when no preview opened
        QTimer::singleShot(0, &scope, [&] {
            auto *preview = qobject_cast<gw::ImportPreview *>(QApplication::activeModalWidget());
            if (!preview)
                return;
            seen = true;
            withPreview(*preview);
        });
        action("importContactsAction")->trigger();
        if (withPreview)
            QVERIFY(seen);
    }
};

struct PreviewRow {
    QString name;
    QString date;
    QString outcome;
    bool ticked;
    bool tickable;
    bool operator==(const PreviewRow &) const = default;
};

QList<PreviewRow> rowsOf(gw::ImportPreview &preview)
{
    auto *tree = preview.findChild<QTreeWidget *>("importRows");
    QList<PreviewRow> rows;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        rows << PreviewRow{item->text(0), item->text(1), item->text(2), item->checkState(0) == Qt::Checked,
                           bool(item->flags() & Qt::ItemIsUserCheckable)};
    }
    return rows;
}

void saveRender(QWidget &w, const QString &name)
{
    QDir().mkpath(QStringLiteral(GLADWICK_BUILD_DIR) + "/renders");
    w.grab().save(QStringLiteral(GLADWICK_BUILD_DIR) + "/renders/" + name + ".png");
}

} // namespace

class TestImportExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { gw::setCalendarModule(stagedCalendarModule()); }

    void menuItemsShown()
    {
        Running run;
        QVERIFY(run.action("importContactsAction")->isVisible());
        QVERIFY(run.action("exportCalendarAction")->isVisible());
        QCOMPARE(run.action("importContactsAction")->text(), QString("Import contacts (vCard)…"));
    }

    void previewThenImport()
    {
        gw::BirthdayList list;
        list.entries.push_back(entry("Eva Lind", 1, 1, 1950));
        Running run(list);
        const QByteArray before = testsupport::readBytes(run.profile.list());
        QList<PreviewRow> shown;
        QString summary;
        run.importFile(fixture("google-3.0.vcf") + "|" + fixture("apple-3.0.vcf"), {});
        QCOMPARE(run.desktop.messages.size(), 1); // a path that is no file
        QCOMPARE(run.desktop.messages[0].text, QString("The file cannot be read."));
        run.desktop.messages.clear();

        // Two files in one: the Google cards then the Apple ones.
        QTemporaryDir dir;
        const QString both = dir.filePath("contacts.vcf");
        testsupport::writeBytes(both, testsupport::readBytes(fixture("google-3.0.vcf")) +
                                          testsupport::readBytes(fixture("apple-3.0.vcf")) +
                                          testsupport::readBytes(fixture("nextcloud-4.0.vcf")));
        run.importFile(both, [&](gw::ImportPreview &preview) {
            shown = rowsOf(preview);
            summary = preview.findChild<QLabel *>("importSummary")->text();
            QCOMPARE(testsupport::readBytes(run.profile.list()), before); // nothing written yet
            saveRender(preview, "import-preview-English");
            QTest::mouseClick(preview.findChild<QPushButton *>("importButton"), Qt::LeftButton);
        });
        const QList<PreviewRow> expected{
            {"Anna Schmidt", "10 Mar 1970", "new", true, true},
            {"Bernd Ohneyahr", "17 May", "new", true, true},
            {"Jörg Müller", "19 Jul", "new", true, true},
            {"Eva Lind", "19 Jul 1955", "already in the list", false, false},
            {"Chloé Dupont", "29 Feb", "new", true, true},
            {"David Kowalski", "29 Feb 1980", "new", true, true},
        };
        QCOMPARE(shown, expected);
        QCOMPARE(summary, QString("7 cards, 6 with a birthday: 5 ticked for import."));

        QCOMPARE(run.names(), (QStringList{"Eva Lind", "Anna Schmidt", "Bernd Ohneyahr", "Jörg Müller",
                                           "Chloé Dupont", "David Kowalski"}));
        QCOMPARE(run.app->list().entries[2].birthYear, std::string()); // the cards hold no year
        QCOMPARE(run.app->list().entries[3].birthYear, std::string());
        QCOMPARE(run.tabZeroNames(), (QStringList{"Anna Schmidt", "Bernd Ohneyahr", "Chloé Dupont",
                                                  "David Kowalski", "Eva Lind", "Jörg Müller"}));
        QCOMPARE(run.window().currentTab(), 0);
        const auto saved = gw::parseList(testsupport::readBytes(run.profile.list()).toStdString());
        QVERIFY(saved);
        QCOMPARE(*saved, run.app->list());
        QCOMPARE(saved->entries[1].contactField2, std::string("anna@example.org"));
        QCOMPARE(run.desktop.messages.size(), 1);
        QCOMPARE(run.desktop.messages[0].text, QString("5 birthdays imported, 1 left out."));
        // The list as it was before the import is kept as a backup.
        const std::vector<gw::BackupInfo> backups = gw::listBackups(run.profile.list().toStdString());
        QVERIFY(std::any_of(backups.begin(), backups.end(), [&](const gw::BackupInfo &b) {
            return testsupport::readBytes(QString::fromStdString(b.path)) == before;
        }));
    }

    void untickedRowsStayOut()
    {
        Running run;
        run.importFile(fixture("nextcloud-4.0.vcf"), [](gw::ImportPreview &preview) {
            auto *tree = preview.findChild<QTreeWidget *>("importRows");
            auto *button = preview.findChild<QPushButton *>("importButton");
            QVERIFY(button->isEnabled());
            tree->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            QVERIFY(button->isEnabled());
            tree->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
            QVERIFY(!button->isEnabled()); // nothing ticked: nothing to import
            preview.findChild<QPushButton *>("importCancelButton")->click();
        });
        QVERIFY(run.names().isEmpty());
        QVERIFY(run.desktop.messages.isEmpty());
    }

    void cancelWritesNothing()
    {
        Running run({}, "Deutsch");
        const auto before = snapshot(run.profile.dir.path());
        // Checked once the window has closed: a failed check inside would leave it open.
        QList<PreviewRow> rows;
        run.importFile(fixture("google-3.0.vcf"), [&rows](gw::ImportPreview &preview) {
            saveRender(preview, "import-preview-Deutsch");
            rows = rowsOf(preview);
            preview.findChild<QPushButton *>("importCancelButton")->click();
        });
        QCOMPARE(rows.value(1).outcome, QString("neu"));
        QCOMPARE(rows.value(1).date, QString("17. Mai"));
        QCOMPARE(rows.value(0).date, QString("10. Mär 1970"));
        QCOMPARE(snapshot(run.profile.dir.path()), before);
        QVERIFY(run.names().isEmpty());
    }

    void photosSavedBesideTheList()
    {
        Running run;
        QTemporaryDir dir;
        const QString file = dir.filePath("photos.vcf");
        QByteArray bytes = testsupport::readBytes(fixture("apple-3.0.vcf"));
        // A second Eva whose photo is no picture.
        bytes += "BEGIN:VCARD\nVERSION:3.0\nFN:../Eva: Lind\nBDAY:1990-01-01\nPHOTO;ENCODING=b;TYPE=JPEG:"
                 "bm90IGEgcGljdHVyZQ==\nEND:VCARD\n";
        bytes += "BEGIN:VCARD\nVERSION:3.0\nFN:Eva Lind 2\nBDAY:1990-01-01\nEND:VCARD\n";
        testsupport::writeBytes(file, bytes);
        // A file of that name is there already: the picture gets a name of its own.
        testsupport::writeBytes(run.profile.listFileFolder() + "/pictures/Eva Lind.png", "taken");
        run.importFile(file, [](gw::ImportPreview &preview) { preview.accept(); });
        QCOMPARE(run.names(), (QStringList{"Jörg Müller", "Eva Lind", "../Eva: Lind", "Eva Lind 2"}));
        const std::string picture = run.app->list().entries[1].picturePath;
        QCOMPARE(QString::fromStdString(picture),
                 run.profile.listFileFolder() + "/pictures/Eva Lind (2).png");
        QImage image(QString::fromStdString(picture));
        QCOMPARE(image.size(), QSize(4, 4));
        QVERIFY(run.app->list().entries[2].picturePath.empty());
        QCOMPARE(testsupport::readBytes(run.profile.listFileFolder() + "/pictures/Eva Lind.png"),
                 QByteArray("taken"));
        QCOMPARE(run.desktop.messages.value(0).text,
                 QString("4 birthdays imported, 0 left out.\n"
                         "1 picture could not be read; that entry has none."));
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content"); // "<dir>": a folder, "<big>": 21 MiB
        QTest::addColumn<QString>("message");
        QTest::newRow("not a vCard") << QByteArray("Name;Birthday\nAnna;1970-03-10\n")
                                     << "The file is not a vCard address book.";
        QTest::newRow("empty") << QByteArray("") << "The file is empty.";
        QTest::newRow("blank") << QByteArray("\r\n\r\n") << "The file is empty.";
        QTest::newRow("over 20 MiB") << QByteArray("<big>") << "The file is larger than 20 MiB.";
        QTest::newRow("a folder") << QByteArray("<dir>") << "The file cannot be read.";
        QTest::newRow("no birthdays")
            << QByteArray("BEGIN:VCARD\nFN:A\nEND:VCARD\n") << "The file holds no card with a birthday.";
    }
    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        Running run;
        QTemporaryDir dir;
        const QString path = dir.filePath("contacts.vcf");
        if (content == "<dir>") {
            QDir().mkpath(path);
        } else if (content == "<big>") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.resize(21 << 20));
        } else {
            testsupport::writeBytes(path, content);
        }
        const auto before = snapshot(run.profile.dir.path());
        run.importFile(path, {});
        QCOMPARE(run.desktop.messages.size(), 1);
        QCOMPARE(run.desktop.messages[0].text, message);
        QCOMPARE(snapshot(run.profile.dir.path()), before);
    }

    void exportThroughTheMenu()
    {
        gw::BirthdayList list;
        list.entries = {entry("Anna", 10, 3, 1970), entry("Bad", 31, 4, 1970), entry("Leap", 29, 2, 1992)};
        Running run(list, "Deutsch");
        QTemporaryDir dir;
        const QString path = dir.filePath("Geburtstage.ics");
        run.desktop.saveAnswers.enqueue(path);
        run.action("exportCalendarAction")->trigger();
        QCOMPARE(run.desktop.saveDialogs.size(), 1);
        QCOMPARE(run.desktop.saveDialogs[0].suggestedName, QString("Birthdays.ics"));
        QCOMPARE(run.desktop.saveDialogs[0].filters.value(0), QString("iCalendar-Kalender (*.ics)"));
        const QByteArray ics = testsupport::readBytes(path);
        QVERIFY(ics.startsWith("BEGIN:VCALENDAR\r\n"));
        QCOMPARE(ics.count("BEGIN:VEVENT"), 2);
        QVERIFY(ics.contains("SUMMARY:Geburtstag: Anna\r\n"));
        QCOMPARE(run.desktop.messages.value(0).text,
                 "2 Geburtstage nach " + path +
                     " exportiert.\n"
                     "1 Eintrag ausgelassen: sein Datum ist kein echtes Datum.");

        run.desktop.saveAnswers.enqueue(dir.filePath("missing-folder/x.ics"));
        run.action("exportCalendarAction")->trigger();
        QVERIFY(run.desktop.messages.value(1).beepBefore);
        QVERIFY(run.desktop.messages.value(1).text.startsWith("Der Kalender konnte nicht"));
    }
};

QTEST_MAIN(TestImportExport)
#include "test_importexport.moc"
