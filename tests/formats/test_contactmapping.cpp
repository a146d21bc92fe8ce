#include "formats/contactmapping.h"
#include "formats/textconvert.h"

#include "entrybuilder.h"
#include "testsupport.h"

#include <QTest>
#include <set>

using namespace gw;
using namespace gw::vcard;

Q_DECLARE_METATYPE(gw::BirthdayEntry)

using testsupport::entry;

namespace {

const CalendarDate fixedToday{24, 12, 2026};

std::string fixture(const char *name)
{
    return testsupport::readBytes(testsupport::sourceDir() + "/tests/formats/fixtures/" + name).toStdString();
}

std::string card(const std::string &name, const std::string &bday)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\n" +
           (bday.empty() ? "" : "BDAY:" + bday + "\r\n") + "END:VCARD\r\n";
}

QList<int> statuses(const ImportPlan &plan)
{
    QList<int> out;
    for (const ImportRow &r : plan.rows)
        out << int(r.status);
    return out;
}

} // namespace

class TestContactMapping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cardsToEntries_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("card");
        QTest::addColumn<BirthdayEntry>("expected");

        BirthdayEntry anna = entry("Anna Schmidt", "10", "3", "1970");
        anna.contactField1 = "+49 170 1234567";
        anna.contactField2 = "anna@example.org";
        anna.contactLine1 = "Hauptstraße 5";
        anna.contactLine2 = "10115 Berlin";
        anna.contactLine3 = "Germany";
        anna.facebookLink = "https://www.facebook.com/anna.schmidt";
        QTest::newRow("Google") << QByteArray("google-3.0.vcf") << 0 << anna;
        QTest::newRow("Google, no year")
            << QByteArray("google-3.0.vcf") << 1 << entry("Bernd Ohneyahr", "17", "5", "");

        BirthdayEntry joerg = entry("Jörg Müller", "19", "7", "");
        joerg.contactField2 = "joerg@example.com";
        joerg.contactLine1 = "Am Markt 1 Hinterhaus";
        joerg.contactLine2 = "50667 Köln";
        joerg.contactLine3 = "Deutschland";
        joerg.twitterLink = "https://twitter.com/joerg";
        QTest::newRow("Apple, omitted year, social profile") << QByteArray("apple-3.0.vcf") << 0 << joerg;
        BirthdayEntry eva = entry("Eva Lind", "19", "7", "1955");
        eva.contactField1 = "+46 70 123 45 67";
        QTest::newRow("Apple, date-time") << QByteArray("apple-3.0.vcf") << 1 << eva;

        BirthdayEntry juergen = entry("Jürgen Weiß", "31", "12", "1955");
        juergen.contactField1 = "+49 89 555";
        juergen.contactField2 = "juergen@example.de";
        juergen.contactLine1 = "Lange Straße 12 Hinterhaus";
        juergen.contactLine2 = "80331 München";
        juergen.contactLine3 = "Deutschland";
        QTest::newRow("Outlook 2.1") << QByteArray("outlook-2.1.vcf") << 0 << juergen;

        BirthdayEntry chloe = entry("Chloé Dupont", "29", "2", "");
        chloe.contactField1 = "+33-6-12-34-56-78";
        chloe.contactField2 = "chloe@example.fr";
        QTest::newRow("Nextcloud 4.0, tel: address") << QByteArray("nextcloud-4.0.vcf") << 0 << chloe;
        BirthdayEntry david = entry("David Kowalski", "29", "2", "1980");
        david.contactLine1 = "ul. Długa 3";
        david.contactLine2 = "00-238 Warszawa";
        david.contactLine3 = "Polska";
        david.twitterLink = "https://x.com/dkowalski";
        QTest::newRow("Nextcloud 4.0, leap day") << QByteArray("nextcloud-4.0.vcf") << 1 << david;
    }
    void cardsToEntries()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, card);
        QFETCH(BirthdayEntry, expected);
        const ParseResult r = parse(fixture(file.constData()));
        const BirthdayEntry got = entryFromCard(*r.cards[static_cast<std::size_t>(card)].card, fixedToday);
        for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
            QCOMPARE(QString::fromStdString(got.field(f)), QString::fromStdString(expected.field(f)));
    }

    void nameFromN()
    {
        const ParseResult r = parse("BEGIN:VCARD\nN:Smith;John;;Dr.;\nBDAY:1970-01-01\nEND:VCARD\n"
                                    "BEGIN:VCARD\nFN: \nN:;Cher;;;\nEND:VCARD\n"
                                    "BEGIN:VCARD\nFN:Line\\nbreak\\, ok\nEND:VCARD\n");
        QCOMPARE(cardName(*r.cards[0].card), std::string("John Smith"));
        QCOMPARE(cardName(*r.cards[1].card), std::string("Cher"));
        QCOMPARE(cardName(*r.cards[2].card), std::string("Line break, ok"));
    }

    void yearsTheEditorRefuses_data()
    {
        QTest::addColumn<QByteArray>("bday");
        QTest::addColumn<QString>("year");
        QTest::newRow("1500 kept") << QByteArray("1500-06-01") << "1500";
        QTest::newRow("1499 dropped") << QByteArray("1499-06-01") << "";
        QTest::newRow("today kept") << QByteArray("2026-12-24") << "2026";
        QTest::newRow("tomorrow dropped") << QByteArray("2026-12-25") << "";
        QTest::newRow("next year dropped") << QByteArray("2027-01-01") << "";
    }
    void yearsTheEditorRefuses()
    {
        QFETCH(QByteArray, bday);
        QFETCH(QString, year);
        const ParseResult r = parse(card("A", bday.toStdString()));
        QCOMPARE(QString::fromStdString(entryFromCard(*r.cards[0].card, fixedToday).birthYear), year);
    }

    void importRules()
    {
        BirthdayList list;
        list.entries.push_back(entry("Already", "1", "1", "1990"));
        const std::string file =
            card("New One", "1980-05-05") + card("Already", "1980-05-05") + card("No Year", "--05-05") +
            card("Text", "") + card("Bad Date", "19723101") + card("New One", "1981-01-01") +
            "BEGIN:VCARD\r\nFN:Broken\r\nnonsense\r\nEND:VCARD\r\n" + card("No Birthday", "") +
            card("Second", "2001-02-03") + "BEGIN:VCARD\r\nBDAY:2001-01-01\r\nEND:VCARD\r\n";
        std::string withText = file;
        withText.replace(withText.find("FN:Text\r\n"), 9, "FN:Text\r\nBDAY;VALUE=text:spring\r\n");
        const ImportPlan plan = planImport(parse(withText), list, fixedToday);
        QCOMPARE(plan.cardCount, 10);
        QCOMPARE(plan.withoutBirthday, 1);
        // A card without a year is imported like the others.
        const QList<int> expected{int(ImportStatus::New),          int(ImportStatus::AlreadyInList),
                                  int(ImportStatus::New),          int(ImportStatus::NoUsableDate),
                                  int(ImportStatus::NoUsableDate), int(ImportStatus::AlreadyInList),
                                  int(ImportStatus::CouldNotRead), int(ImportStatus::New),
                                  int(ImportStatus::CouldNotRead)};
        QCOMPARE(statuses(plan), expected);
        QCOMPARE(plan.rows[7].entry.name, std::string("Second"));
        QCOMPARE(plan.count(ImportStatus::New), 3);
        QCOMPARE(rowsToImport(plan, std::vector<bool>(plan.rows.size(), true), 100),
                 (std::vector<int>{0, 2, 7}));
        std::vector<bool> ticks(plan.rows.size(), true);
        ticks[0] = false;
        QCOMPARE(rowsToImport(plan, ticks, 100), (std::vector<int>{2, 7}));
        QCOMPARE(rowsToImport(plan, std::vector<bool>(plan.rows.size(), true), 1), (std::vector<int>{0}));
    }

    void cardsWithoutAYear_data()
    {
        QTest::addColumn<QByteArray>("bday"); // the whole BDAY line
        QTest::addColumn<QString>("date");    // day.month.year as the entry stores it

        QTest::newRow("4.0 form") << QByteArray("BDAY:--0515") << "15.5.";
        QTest::newRow("3.0 form") << QByteArray("BDAY:--05-15") << "15.5.";
        QTest::newRow("Apple's omitted year")
            << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-05-15") << "15.5.";
        QTest::newRow("Apple's omitted year, 29 February")
            << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-02-29") << "29.2.";
        QTest::newRow("Google's text") << QByteArray("BDAY;VALUE=text:--0515") << "15.5.";
        QTest::newRow("Evolution's year 0000") << QByteArray("BDAY:0000-05-15") << "15.5.";
        QTest::newRow("a year the editor refuses") << QByteArray("BDAY:1499-05-15") << "15.5.";
        QTest::newRow("1604 without Apple's parameter is a year")
            << QByteArray("BDAY:1604-05-15") << "15.5.1604";
    }
    void cardsWithoutAYear()
    {
        QFETCH(QByteArray, bday);
        QFETCH(QString, date);
        const std::string file =
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Nora\r\n" + bday.toStdString() + "\r\nEND:VCARD\r\n";
        const ImportPlan plan = planImport(parse(file), BirthdayList{}, fixedToday);
        QCOMPARE(statuses(plan), QList<int>{int(ImportStatus::New)});
        const BirthdayEntry &e = plan.rows[0].entry;
        QCOMPARE(QString::fromStdString(e.birthDay + "." + e.birthMonth + "." + e.birthYear), date);
        QCOMPARE(rowsToImport(plan, {true}, 1), std::vector<int>{0});
    }

    void yearlessEntriesWrittenInTheCardsForm_data()
    {
        QTest::addColumn<QString>("fixtureName");
        QTest::addColumn<int>("card");
        QTest::addColumn<QByteArray>("written");

        QTest::newRow("Google 3.0") << "google-3.0.vcf" << 0 << QByteArray("\nBDAY:--04-02");
        QTest::newRow("Apple 3.0 keeps Apple's form")
            << "apple-3.0.vcf" << 0 << QByteArray("\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-04-02");
        QTest::newRow("Apple 3.0 with a year gets the plain form")
            << "apple-3.0.vcf" << 1 << QByteArray("\nBDAY:--04-02");
        QTest::newRow("Nextcloud 4.0") << "nextcloud-4.0.vcf" << 1 << QByteArray("\nBDAY:--0402");
        QTest::newRow("a new card") << "" << 0 << QByteArray("\nBDAY:--04-02");
    }
    void yearlessEntriesWrittenInTheCardsForm()
    {
        QFETCH(QString, fixtureName);
        QFETCH(int, card);
        QFETCH(QByteArray, written);
        const BirthdayEntry e = entry("Nora", "2", "4", "");
        Card c = fixtureName.isEmpty()
                     ? cardFromEntry(e, "uid-1")
                     : *parse(fixture(fixtureName.toLatin1().constData())).cards[std::size_t(card)].card;
        if (!fixtureName.isEmpty()) {
            BirthdayEntry changed = entryFromCard(c, fixedToday);
            changed.birthDay = "2";
            changed.birthMonth = "4";
            changed.birthYear.clear();
            updateCardFromEntry(c, changed);
        }
        const std::string text = write(c);
        const std::size_t at = text.find(written.toStdString());
        QVERIFY2(at != std::string::npos, text.c_str());
        QVERIFY(text[at + std::size_t(written.size())] == '\r' ||
                text[at + std::size_t(written.size())] == '\n');
        const BirthdayEntry back = entryFromCard(*parse(text).cards[0].card, fixedToday);
        QCOMPARE(back.birthDay + "." + back.birthMonth + "." + back.birthYear, std::string("2.4."));
    }

    void listNeverPast500()
    {
        BirthdayList list;
        for (int i = 0; i < BirthdayList::capacity - 2; ++i)
            list.entries.push_back(entry("P" + std::to_string(i), "1", "1", "1990"));
        std::string file;
        for (int i = 0; i < 4; ++i)
            file += card("C" + std::to_string(i), "1990-01-0" + std::to_string(i + 1));
        const ImportPlan plan = planImport(parse(file), list, fixedToday);
        QCOMPARE(statuses(plan), (QList<int>{int(ImportStatus::New), int(ImportStatus::New),
                                             int(ImportStatus::ListFull), int(ImportStatus::ListFull)}));
    }

    void photoTakenForNewRows()
    {
        const ImportPlan plan = planImport(parse(fixture("apple-3.0.vcf")), BirthdayList{}, fixedToday);
        QCOMPARE(plan.rows.size(), std::size_t(2));
        QVERIFY(!plan.rows[0].photo);
        QVERIFY(plan.rows[1].photo && plan.rows[1].photo->starts_with("\x89PNG"));
    }

    void updateChangesOnlyWhatDiffers()
    {
        const std::string original = fixture("google-3.0.vcf").substr(3);
        Card c = *parse(original).cards[0].card;
        const std::string unchanged = write(c);
        BirthdayEntry e = entryFromCard(c, fixedToday);
        updateCardFromEntry(c, e);
        QCOMPARE(write(c), unchanged); // nothing changed, nothing rewritten

        e.contactField1 = "+49 30 999";
        e.birthYear = "1971";
        e.contactLine2 = "80331 München";
        e.twitterLink = "https://twitter.com/anna";
        e.facebookLink.clear();
        e.giftIdeas = "Tea, books";
        updateCardFromEntry(c, e);
        const std::string written = write(c);
        QVERIFY(written.find("TEL;TYPE=CELL:+49 30 999\r\n") != std::string::npos);
        QVERIFY(written.find("BDAY:1971-03-10\r\n") != std::string::npos);
        QVERIFY(written.find("ADR;TYPE=HOME:;;Hauptstraße 5;München;;80331;Germany\r\n") !=
                std::string::npos);
        QVERIFY(written.find("facebook") == std::string::npos);
        QVERIFY(written.find("URL:https://twitter.com/anna\r\n") != std::string::npos);
        QVERIFY(written.find("X-GLADWICK-GIFT-IDEAS:Tea\\, books\r\n") != std::string::npos);
        QVERIFY(written.find("NOTE:Met at the conference\\, 2019\\nLikes tea\r\n") != std::string::npos);
        QVERIFY(written.find("item1.X-ABLabel:Profile\r\nNOTE") != std::string::npos);
        const BirthdayEntry back = entryFromCard(*parse(written).cards[0].card, fixedToday);
        QCOMPARE(back.giftIdeas, e.giftIdeas);
        QCOMPARE(back.contactLine2, e.contactLine2);

        // Apple's placeholder year goes once a real year is set.
        Card apple = *parse(fixture("apple-3.0.vcf")).cards[0].card;
        BirthdayEntry j = entryFromCard(apple, fixedToday);
        j.birthYear = "1960";
        updateCardFromEntry(apple, j);
        QVERIFY(write(apple).find("\nBDAY:1960-07-19\n") != std::string::npos);
    }

    void newCardForAnEntry()
    {
        BirthdayEntry e = entry("Anna Maria Schmidt", "05", "3", "1970");
        e.contactField1 = "+49 1";
        e.contactField2 = "a@example.org";
        e.contactLine1 = "Weg 1";
        e.contactLine2 = "Berlin";
        e.contactLine3 = "Germany";
        e.facebookLink = "https://facebook.com/a";
        e.giftIdeas = "Books; tea";
        const std::string png = "\x89PNG\r\n\x1a\nxyz";
        const std::string written = write(cardFromEntry(e, "uid-1", &png));
        const Card back = *parse(written).cards[0].card;
        QCOMPARE(back.version, Version::V30);
        QCOMPARE(textValue(*back.find("UID")), std::string("uid-1"));
        QCOMPARE(components(*back.find("N"))[0], std::string("Schmidt"));
        QCOMPARE(components(*back.find("N"))[1], std::string("Anna Maria"));
        QCOMPARE(back.find("BDAY")->rawValue, std::string("1970-03-05"));
        QCOMPARE(binaryValue(*back.find("PHOTO"), 1000), std::optional<std::string>(png));
        QVERIFY(!back.find("NOTE"));
        BirthdayEntry read = entryFromCard(back, fixedToday);
        e.birthDay = "5";
        for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
            QCOMPARE(read.field(f), e.field(f));
    }

    void pictureFileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "Anna Schmidt"
                               << "Anna Schmidt.png";
        QTest::newRow("slash and colon") << "AC/DC: Bon"
                                         << "AC_DC_ Bon.png";
        QTest::newRow("leading dots") << "..hidden"
                                      << "hidden.png";
        QTest::newRow("only dots") << "..."
                                   << "picture.png";
        QTest::newRow("taken twice") << "Taken"
                                     << "Taken (3).png";
    }
    void pictureFileNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const std::set<std::string> taken{"Taken.png", "Taken (2).png"};
        const std::string got =
            pictureFileName(name.toStdString(), [&](const std::string &n) { return taken.count(n) > 0; });
        QCOMPARE(QString::fromStdString(got), expected);
    }

    void longPictureNamesCutOnACharacter()
    {
        std::string name;
        for (int i = 0; i < 150; ++i)
            name += "ö";
        const std::string got = pictureFileName(name, [](const std::string &) { return false; });
        QVERIFY(got.size() <= 200);
        QVERIFY(got.ends_with(".png"));
        QVERIFY(isValidUtf8(got));
        const std::string second = pictureFileName(name, [&](const std::string &n) { return n == got; });
        QVERIFY(second.size() <= 200);
        QVERIFY(second.ends_with(" (2).png"));
    }

    void entryDates_data()
    {
        QTest::addColumn<BirthdayEntry>("e");
        QTest::addColumn<bool>("real");
        QTest::newRow("no year") << entry("a", "15", "3", "") << true;
        QTest::newRow("no year, 29 February") << entry("a", "29", "2", "") << true;
        QTest::newRow("a year without digits") << entry("a", "15", "3", "n/a") << true;
        QTest::newRow("no year, 31 April") << entry("a", "31", "4", "") << false;
        QTest::newRow("plain") << entry("a", "10", "3", "1970") << true;
        QTest::newRow("leading zeros") << entry("a", "05", "03", "1970") << true;
        QTest::newRow("leap day") << entry("a", "29", "2", "2000") << true;
        QTest::newRow("29 Feb, common year") << entry("a", "29", "2", "1999") << false;
        QTest::newRow("day 0") << entry("a", "0", "3", "1970") << false;
        QTest::newRow("31 April") << entry("a", "31", "4", "1970") << false;
        QTest::newRow("month 13") << entry("a", "1", "13", "1970") << false;
        QTest::newRow("empty") << entry("a", "", "", "") << false;
    }
    void entryDates()
    {
        QFETCH(BirthdayEntry, e);
        QFETCH(bool, real);
        QCOMPARE(entryDate(e).has_value(), real);
        if (real)
            QCOMPARE(entryDate(e)->year.has_value(), yearKnown(e.birthYear));
    }
};

QTEST_APPLESS_MAIN(TestContactMapping)
#include "test_contactmapping.moc"
