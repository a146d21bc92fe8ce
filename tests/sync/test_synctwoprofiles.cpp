// Two profiles (two computers, each with its own list and sync state) syncing
// with one address book on a real Radicale, and the faults on the way.

#include "entrybuilder.h"
#include "radicaleserver.h"
#include "syncprofile.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace gw;
using namespace gw::sync;

using testsupport::entry;

namespace {

const QString user = QStringLiteral("anna");
const QString password = QStringLiteral("secret");

// The shared profile, its failures reported to the running test.
class Profile : public SyncProfile {
public:
    Profile(const QUrl &server, const QUrl &book) : SyncProfile(server, book, user, password) {}

    void setList(const BirthdayList &list) const { QVERIFY(SyncProfile::setList(list)); }
    void setState(const SyncState &state) const { QVERIFY(SyncProfile::setState(state)); }
    void edit(int index, const BirthdayEntry &after) const { QVERIFY(SyncProfile::edit(index, after)); }
    void remove(int index) const { QVERIFY(SyncProfile::remove(index)); }
    void removeAll() const { QVERIFY(SyncProfile::removeAll()); }

    SyncOutcome sync(bool allowMassRemoval = false, const QString &pass = password,
                     std::function<void(const QByteArray &, const QUrl &)> beforeSend = {},
                     int timeoutMs = 0) const
    {
        return SyncProfile::sync({allowMassRemoval, pass, std::move(beforeSend), timeoutMs});
    }
};

// The contact fields of every entry, in name order: what two profiles must agree on.
std::vector<std::vector<std::string>> contactsByName(const BirthdayList &list)
{
    std::vector<std::vector<std::string>> rows;
    for (const BirthdayEntry &e : list.entries) {
        std::vector<std::string> row;
        for (int f = 0; f < BirthdayEntry::fieldCount; ++f)
            if (isContactField(f))
                row.push_back(e.field(f));
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The cards the server keeps in the book's folder, each as its bytes.
QList<QByteArray> storedCards(const QString &folder)
{
    QList<QByteArray> cards;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({"*.vcf"}, QDir::Files)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            cards.append(file.readAll());
    }
    return cards;
}

QByteArray cardValue(const QByteArray &card, const QByteArray &name)
{
    for (const QByteArray &line : card.split('\n'))
        if (line.startsWith(QByteArray(name).append(':')))
            return line.mid(name.size() + 1).trimmed();
    return {};
}

int cardCount(RadicaleServer &server, const QString &folder)
{
    return int(QDir(folder).entryList({"*.vcf"}, QDir::Files).size());
    Q_UNUSED(server);
}

} // namespace

class TestSyncTwoProfiles : public QObject {
    Q_OBJECT

    RadicaleServer server;
    int books = 0;
    QUrl book;
    QString bookFolder;

    // Each test gets a fresh, empty book.
    void newBook()
    {
        const QString segment = QStringLiteral("book%1").arg(++books);
        QVERIFY(server.makeBook(user, password, segment, segment));
        book = server.url().resolved(QUrl(QStringLiteral("/%1/%2/").arg(user, segment)));
        bookFolder = server.storageFolder() + QStringLiteral("/collection-root/%1/%2").arg(user, segment);
    }

    static void verifyDone(const SyncOutcome &outcome)
    {
        QVERIFY2(outcome.status == SyncOutcome::Status::Done && !outcome.error,
                 qPrintable(describe(outcome.error)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        server.addUser(user, password);
        QVERIFY2(server.start(), qPrintable(server.log()));
    }

    void init() { newBook(); }

    void addedOnOneAppearsOnTheOther()
    {
        Profile laptop(server.url(), book), desktop(server.url(), book);
        BirthdayEntry anna = entry("Anna", "10", "3", "1970");
        anna.giftIdeas = "Scarf";
        anna.contactField1 = "+49 30 123";
        laptop.setList({{anna, entry("Bert", "1", "12", "1960")}});
        auto out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.pushedNew, 2);

        out = desktop.sync();
        verifyDone(out);
        QCOMPARE(out.counts.pulledNew, 2);
        const BirthdayList got = desktop.list();
        QCOMPARE(got.entryCount(), 2);
        const auto annaAt = findEntryByName(got, "Anna");
        QVERIFY(annaAt && findEntryByName(got, "Bert"));
        const BirthdayEntry &pulledAnna = got.entries.at(static_cast<std::size_t>(*annaAt));
        QCOMPARE(pulledAnna.giftIdeas, std::string("Scarf"));
        QCOMPARE(pulledAnna.contactField1, std::string("+49 30 123"));

        // A second sync on each side changes nothing.
        out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.pushedNew + out.pushedChanged + out.counts.pulledNew + out.counts.pulledChanged, 0);
        QCOMPARE(cardCount(server, bookFolder), 2);
    }

    void firstSyncPairsRatherThanDuplicates()
    {
        Profile laptop(server.url(), book), desktop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970")}});
        desktop.setList({{entry("Anna", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        verifyDone(desktop.sync());
        QCOMPARE(desktop.list().entryCount(), 1);
        QCOMPARE(cardCount(server, bookFolder), 1);
    }

    void changesOfDifferentFieldsMerge()
    {
        Profile laptop(server.url(), book), desktop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        verifyDone(desktop.sync());

        BirthdayEntry a = laptop.list().entries[0];
        a.contactField1 = "111";
        laptop.edit(0, a);
        BirthdayEntry b = desktop.list().entries[0];
        b.contactField2 = "anna@example.org";
        b.remindArmed = "0";
        desktop.edit(0, b);

        verifyDone(laptop.sync());
        verifyDone(desktop.sync());
        verifyDone(laptop.sync());
        for (const Profile *p : {&laptop, &desktop}) {
            const BirthdayEntry got = p->list().entries.at(0);
            QCOMPARE(got.contactField1, std::string("111"));
            QCOMPARE(got.contactField2, std::string("anna@example.org"));
        }
        QCOMPARE(laptop.list().entries[0].remindArmed, std::string("1")); // local only
        QVERIFY(laptop.conflicts().isEmpty());
    }

    void sameFieldTakesTheServersValueAndNotesTheOther()
    {
        Profile laptop(server.url(), book), desktop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        verifyDone(desktop.sync());

        BirthdayEntry a = laptop.list().entries[0];
        a.giftIdeas = "Book";
        laptop.edit(0, a);
        BirthdayEntry b = desktop.list().entries[0];
        b.giftIdeas = "Tea";
        desktop.edit(0, b);

        verifyDone(laptop.sync()); // the server now says Book
        const auto out = desktop.sync();
        verifyDone(out);
        QCOMPARE(out.conflicts.size(), std::size_t(1));
        QCOMPARE(desktop.list().entries[0].giftIdeas, std::string("Book"));
        const QByteArray line = desktop.conflicts();
        QVERIFY2(line.contains("Anna") && line.contains("Book") && line.contains("Tea") &&
                     line.contains("2026-12-24"),
                 line.constData());
    }

    void removedBirthdayGoesButThePersonStays()
    {
        Profile laptop(server.url(), book), desktop(server.url(), book);
        // Nine birthdays, so that two removals stay below a quarter of the book.
        BirthdayList nine{{entry("Anna", "10", "3", "1970"), entry("Bert", "10", "3", "1970")}};
        for (const char *name : {"Carl", "Dora", "Emil", "Fritz", "Gerd", "Hans", "Ida"})
            nine.entries.push_back(entry(name, "10", "3", "1970"));
        laptop.setList(nine);
        verifyDone(laptop.sync());
        verifyDone(desktop.sync());
        // Another client adds a phone number to Anna's card, keeping its PRODID.
        const QString href = QString::fromStdString(laptop.state().records.at(0).href);
        int status = 0;
        QByteArray card = server.getCard(user, password, href, &status);
        QCOMPARE(status, 200);
        card.replace("END:VCARD", "TEL;TYPE=cell:+49 30 1234\r\nEND:VCARD");
        QVERIFY(!server.putCard(user, password, href, card).isEmpty());
        QByteArray kept = server.getCard(user, password, href);
        kept.remove(kept.indexOf("BDAY"),
                    kept.indexOf('\n', kept.indexOf("BDAY")) - kept.indexOf("BDAY") + 1);

        laptop.remove(0); // Anna
        laptop.remove(0); // Bert, a card Gladwick made and nobody changed
        verifyDone(laptop.sync());
        const auto out = desktop.sync();
        verifyDone(out);
        QCOMPARE(out.counts.removedHere, 2);
        QCOMPARE(desktop.list().entryCount(), 7);
        QVERIFY(!findEntryByName(desktop.list(), "Anna") && !findEntryByName(desktop.list(), "Bert"));

        card = server.getCard(user, password, href, &status);
        QCOMPARE(status, 200);
        QCOMPARE(card, kept);                       // all but the birthday as it was
        QCOMPARE(cardCount(server, bookFolder), 8); // Bert's card went; Anna's stays
    }

    // A phone that hides a year and shows one, and birthdays that never had one,
    // between two profiles: each card keeps its own form.
    void birthdaysWithoutAYearBothWays()
    {
        Profile laptop(server.url(), book), desktop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970"), entry("Bert", "5", "6", "")}});
        auto out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.pushedNew, 2);
        const auto hrefOf = [&](const std::string &name) {
            for (const SyncRecord &r : laptop.state().records)
                if (r.key.name == name)
                    return QString::fromStdString(r.href);
            return QString();
        };
        const auto card = [&](const std::string &name) {
            int status = 0;
            const QByteArray bytes = server.getCard(user, password, hrefOf(name), &status);
            return status == 200 ? bytes : QByteArray();
        };
        const auto dateOf = [](const Profile &p, const std::string &name) {
            const BirthdayList list = p.list();
            const auto at = findEntryByName(list, name);
            if (!at)
                return std::string("none");
            const BirthdayEntry &e = list.entries[static_cast<std::size_t>(*at)];
            return e.birthDay + "." + e.birthMonth + "." + e.birthYear;
        };
        const auto phoneWrites = [&](const std::string &name, const QByteArray &from, const QByteArray &to) {
            QByteArray bytes = card(name);
            QVERIFY2(bytes.contains(from), bytes.constData());
            bytes.replace(from, to);
            QVERIFY(!server.putCard(user, password, hrefOf(name), bytes).isEmpty());
        };
        QCOMPARE(cardValue(card("Bert"), "BDAY"), QByteArray("--06-05"));

        verifyDone(desktop.sync());
        QCOMPARE(dateOf(desktop, "Bert"), std::string("5.6."));
        QCOMPARE(dateOf(desktop, "Anna"), std::string("10.3.1970"));

        // The phone hides Anna's year the Apple way: both keep it, and it is not pushed back.
        phoneWrites("Anna", "BDAY:1970-03-10", "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-10");
        for (const Profile *p : {&laptop, &desktop}) {
            verifyDone(p->sync());
            QCOMPARE(dateOf(*p, "Anna"), std::string("10.3.1970"));
        }
        BirthdayEntry anna = laptop.list().entries[0];
        anna.giftIdeas = "Tea";
        laptop.edit(0, anna);
        verifyDone(laptop.sync());
        QVERIFY(card("Anna").contains("X-GLADWICK-GIFT-IDEAS:Tea"));
        QVERIFY2(card("Anna").contains("BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-10"), card("Anna").constData());
        verifyDone(desktop.sync());
        QCOMPARE(dateOf(desktop, "Anna"), std::string("10.3.1970"));

        // The phone shows Bert's year: taken by both.
        phoneWrites("Bert", "BDAY:--06-05", "BDAY:1980-06-05");
        for (const Profile *p : {&desktop, &laptop}) {
            verifyDone(p->sync());
            QCOMPARE(dateOf(*p, "Bert"), std::string("5.6.1980"));
        }

        // A new day with the year still hidden is taken as usual.
        phoneWrites("Anna", "1604-03-10", "1604-03-11");
        for (const Profile *p : {&laptop, &desktop}) {
            verifyDone(p->sync());
            QCOMPARE(dateOf(*p, "Anna"), std::string("11.3."));
        }
        // A day changed in Gladwick keeps the card's own form.
        anna = desktop.list().entries.at(static_cast<std::size_t>(*findEntryByName(desktop.list(), "Anna")));
        anna.birthDay = "12";
        desktop.edit(*findEntryByName(desktop.list(), "Anna"), anna);
        verifyDone(desktop.sync());
        QVERIFY2(card("Anna").contains("BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-12"), card("Anna").constData());
        verifyDone(laptop.sync());
        QCOMPARE(dateOf(laptop, "Anna"), std::string("12.3."));

        // A 4.0 card without a year from the phone, changed in Gladwick: still --MMDD.
        const QString carlHref = hrefOf("Anna").section(u'/', 0, -2) + "/carl.vcf";
        QVERIFY(!server
                     .putCard(user, password, carlHref,
                              "BEGIN:VCARD\r\nVERSION:4.0\r\nUID:carl\r\nFN:Carl\r\nBDAY:--0704\r\n"
                              "END:VCARD\r\n")
                     .isEmpty());
        verifyDone(laptop.sync());
        QCOMPARE(dateOf(laptop, "Carl"), std::string("4.7."));
        BirthdayEntry carl =
            laptop.list().entries.at(static_cast<std::size_t>(*findEntryByName(laptop.list(), "Carl")));
        carl.birthDay = "5";
        laptop.edit(*findEntryByName(laptop.list(), "Carl"), carl);
        verifyDone(laptop.sync());
        int status = 0;
        const QByteArray carlCard = server.getCard(user, password, carlHref, &status);
        QCOMPARE(status, 200);
        QVERIFY(carlCard.contains("VERSION:4.0"));
        QCOMPARE(cardValue(carlCard, "BDAY"), QByteArray("--0705"));
        verifyDone(desktop.sync());
        QCOMPARE(dateOf(desktop, "Carl"), std::string("5.7."));

        // In the end both agree, and a further sync changes nothing.
        QCOMPARE(contactsByName(laptop.list()), contactsByName(desktop.list()));
        out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.pushedNew + out.pushedChanged + out.counts.pulledNew + out.counts.pulledChanged, 0);
    }

    void threeHundredSyncBothWays()
    {
        Profile laptop(server.url(), book), desktop(server.url(), book);
        const BirthdayList people = manyPeople(300);
        laptop.setList(people);
        auto out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.pushedNew, 300);
        QCOMPARE(cardCount(server, bookFolder), 300);

        out = desktop.sync();
        verifyDone(out);
        QCOMPARE(out.counts.pulledNew, 300);
        QCOMPARE(out.pushedNew + out.pushedChanged, 0);
        QVERIFY(contactsByName(desktop.list()) == contactsByName(people));

        // On the desktop: ten changed, five deleted, seven added. Two of the
        // deleted people have a note from the phone, so their cards stay.
        for (const std::string name : {"Person 040", "Person 041"}) {
            const SyncState state = desktop.state();
            const auto record = std::find_if(state.records.begin(), state.records.end(),
                                             [&](const SyncRecord &r) { return r.key.name == name; });
            QVERIFY(record != state.records.end());
            const QString href = QString::fromStdString(record->href);
            QByteArray card = server.getCard(user, password, href);
            card.replace("END:VCARD", "NOTE:from the phone\r\nEND:VCARD");
            QVERIFY(!server.putCard(user, password, href, card).isEmpty());
        }
        BirthdayList expected = desktop.list();
        for (int i = 0; i < 10; ++i) {
            const std::string name = "Person " + std::to_string(100 + i * 20);
            const int at = *findEntryByName(desktop.list(), name);
            BirthdayEntry e = desktop.list().entries.at(static_cast<std::size_t>(at));
            if (i % 2 == 0)
                e.contactField1 = "+49 40 " + std::to_string(i);
            else
                e.giftIdeas = "Gloves";
            if (i == 3)
                e.name += " Jr.";
            desktop.edit(at, e);
            expected.entries.at(static_cast<std::size_t>(*findEntryByName(expected, name))) = e;
        }
        const std::vector<std::string> gone{"Person 040", "Person 041", "Person 042", "Person 043",
                                            "Person 044"};
        for (const std::string &name : gone) {
            const int at = *findEntryByName(desktop.list(), name);
            desktop.remove(at);
            deleteEntry(expected, *findEntryByName(expected, name));
        }
        BirthdayList grown = desktop.list();
        for (BirthdayEntry e : manyPeople(307).entries) {
            if (e.name < "Person 300")
                continue;
            e.name = "New " + e.name;
            grown.entries.push_back(e);
            expected.entries.push_back(e);
        }
        desktop.setList(grown);

        out = desktop.sync();
        verifyDone(out);
        QCOMPARE(out.pushedChanged, 10);
        QCOMPARE(out.removedOnServer, 5);
        QCOMPARE(out.pushedNew, 7);
        QCOMPARE(out.rejected, 0);

        out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.counts.pulledNew, 7);
        QCOMPARE(out.counts.pulledChanged, 10);
        QCOMPARE(out.counts.removedHere, 5);
        QCOMPARE(out.pushedNew + out.pushedChanged + out.removedOnServer, 0);
        QVERIFY(out.conflicts.empty());
        QCOMPARE(laptop.list().entryCount(), 302);
        QVERIFY(contactsByName(laptop.list()) == contactsByName(expected));
        QVERIFY(contactsByName(desktop.list()) == contactsByName(expected));
        QVERIFY(desktop.state().deletions.empty());

        // The server: one card per person, birthdays only where entries are.
        // The desktop wrote none of the deleted people's cards (the laptop
        // did), so it cannot know them to be Gladwick's alone: all five keep
        // their cards without BDAY, the two noted ones with the note.
        const QList<QByteArray> cards = storedCards(bookFolder);
        QCOMPARE(cards.size(), 307);
        QSet<QByteArray> uids, dated;
        for (const QByteArray &card : cards) {
            uids.insert(cardValue(card, "UID"));
            const QByteArray name = cardValue(card, "FN");
            if (card.contains("\nBDAY"))
                dated.insert(name);
            else
                QVERIFY2(std::find(gone.begin(), gone.end(), name.toStdString()) != gone.end(),
                         name.constData());
            if (name == "Person 040" || name == "Person 041") {
                QVERIFY2(!card.contains("BDAY") && !card.contains("X-GLADWICK-GIFT-IDEAS") &&
                             card.contains("NOTE:from the phone") && card.contains("+49 30 4"),
                         card.constData());
            }
        }
        QCOMPARE(uids.size(), 307);
        QCOMPARE(dated.size(), 302);
        QVERIFY(!dated.contains("Person 042") && dated.contains("Person 160 Jr.") &&
                dated.contains("New Person 306"));

        // Both sides agree: a further sync on each moves nothing.
        for (const Profile *p : {&desktop, &laptop}) {
            out = p->sync();
            verifyDone(out);
            QCOMPARE(out.pushedNew + out.pushedChanged + out.removedOnServer + out.counts.pulledNew +
                         out.counts.pulledChanged + out.counts.removedHere,
                     0);
        }
    }

    // Xandikos rightly leaves out of a report what was made and removed after
    // the token: a card of Gladwick's deleted by another client must still
    // leave the list of the computer that made it, and of the other one.
    void cardDeletedElsewhereLeavesEveryList()
    {
        XandikosServer xandikos;
        QVERIFY2(xandikos.start(), qPrintable(xandikos.log()));
        Profile laptop(xandikos.url(), xandikos.book()), desktop(xandikos.url(), xandikos.book());
        laptop.setList({{entry("Anna", "10", "3", "1970"), entry("Bert", "10", "3", "1970"),
                         entry("Carl", "10", "3", "1970"), entry("Dora", "10", "3", "1970"),
                         entry("Emil", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        verifyDone(desktop.sync());
        QCOMPARE(desktop.list().entryCount(), 5);
        const SyncState state = laptop.state();
        const auto anna = std::find_if(state.records.begin(), state.records.end(),
                                       [](const SyncRecord &r) { return r.key.name == "Anna"; });
        QVERIFY(anna != state.records.end());
        QVERIFY(xandikos.deleteCard(QString::fromStdString(anna->href)));
        for (const Profile *p : {&laptop, &desktop}) {
            const auto out = p->sync();
            verifyDone(out);
            QCOMPARE(out.counts.removedHere, 1);
            QCOMPARE(p->list().entryCount(), 4);
            QVERIFY(!findEntryByName(p->list(), "Anna"));
        }
    }

    void entryMissingLocallyComesBack()
    {
        Profile laptop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970"), entry("Bert", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        laptop.setList({{entry("Bert", "10", "3", "1970")}}); // a hand edit, not a deletion in Gladwick
        verifyDone(laptop.sync());
        QCOMPARE(laptop.list().entryCount(), 2);
        QCOMPARE(cardCount(server, bookFolder), 2);
    }

    // The user's own deletions go to the book at once, however many; the
    // other computer, losing them because the book did, asks first.
    void ownDeletionsAreNoMassRemoval()
    {
        Profile laptop(server.url(), book);
        Profile desktop(server.url(), book);
        BirthdayList six;
        for (const char *name : {"Anna", "Bert", "Carl", "Dora", "Emil", "Frida"})
            six.entries.push_back(entry(name, "10", "3", "1970"));
        laptop.setList(six);
        verifyDone(laptop.sync());
        verifyDone(desktop.sync());
        laptop.remove(*findEntryByName(laptop.list(), "Bert"));
        laptop.remove(*findEntryByName(laptop.list(), "Carl"));
        auto out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.removedOnServer, 2);
        laptop.removeAll();
        out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.removedOnServer, 4);
        QCOMPARE(cardCount(server, bookFolder), 0);

        out = desktop.sync();
        QCOMPARE(out.status, SyncOutcome::Status::NeedsConfirmation);
        QCOMPARE(out.removals, 6);
        QCOMPARE(desktop.list().entryCount(), 6);
        verifyDone(desktop.sync(true));
        QCOMPARE(desktop.list().entryCount(), 0);
    }

    void faultsChangeNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("wrong password") << "password";
        QTest::newRow("server stopped") << "stopped";
        QTest::newRow("server stops before the pull is in") << "stops mid-pull";
        QTest::newRow("server stops answering") << "hangs";
    }
    void faultsChangeNothing()
    {
        QFETCH(QString, fault);
        Profile laptop(server.url(), book), desktop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        desktop.setList({{entry("Bert", "10", "3", "1970")}});
        const QByteArray listBefore = QByteArray::fromStdString(formatList(desktop.list()));

        SyncOutcome out;
        if (fault == "password") {
            out = desktop.sync(false, "wrong");
            QCOMPARE(out.error.code, DavErrorCode::Unauthorized);
        } else if (fault == "stopped") {
            server.stop();
            out = desktop.sync();
            QVERIFY(server.start());
            QCOMPARE(out.error.code, DavErrorCode::Unreachable);
        } else if (fault == "hangs") {
            out = desktop.sync(
                false, password,
                [&](const QByteArray &method, const QUrl &) {
                    if (method == "REPORT")
                        server.freeze();
                },
                1000);
            server.thaw();
            QCOMPARE(out.error.code, DavErrorCode::Timeout);
        } else {
            out = desktop.sync(false, password, [&](const QByteArray &method, const QUrl &) {
                if (method == "REPORT" && server.running())
                    server.stop();
            });
            QVERIFY(server.start());
            QCOMPARE(out.error.code, DavErrorCode::Unreachable);
        }
        QCOMPARE(out.status, SyncOutcome::Status::Failed);
        QCOMPARE(QByteArray::fromStdString(formatList(desktop.list())), listBefore);
        QVERIFY(desktop.state().records.empty());
    }

    void serverGoneDuringThePushKeepsTheWholePull()
    {
        Profile laptop(server.url(), book), desktop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970"), entry("Bert", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        desktop.setList({{entry("Carl", "10", "3", "1970"), entry("Dora", "10", "3", "1970")}});
        int puts = 0;
        const auto out = desktop.sync(false, password, [&](const QByteArray &method, const QUrl &) {
            if (method == "PUT" && ++puts == 2)
                server.stop();
        });
        QVERIFY(server.start());
        QCOMPARE(out.status, SyncOutcome::Status::Done);
        QCOMPARE(out.error.code, DavErrorCode::Unreachable);
        QCOMPARE(out.pushedNew, 1);
        QCOMPARE(desktop.list().entryCount(), 4); // the pull is applied whole
        // The next sync pushes the rest and duplicates nothing.
        verifyDone(desktop.sync());
        verifyDone(laptop.sync());
        QCOMPARE(laptop.list().entryCount(), 4);
        QCOMPARE(cardCount(server, bookFolder), 4);
    }

    void brokenBirthdayIsSkippedAndCounted()
    {
        Profile laptop(server.url(), book);
        const QString base = book.path();
        QVERIFY(!server
                     .putCard(user, password, base + "broken.vcf",
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:broken\r\nFN:Broken\r\nBDAY:1972-31-01\r\n"
                              "END:VCARD\r\n")
                     .isEmpty());
        QVERIFY(!server
                     .putCard(user, password, base + "good.vcf",
                              "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:good\r\nFN:Good\r\nBDAY:1972-01-31\r\n"
                              "END:VCARD\r\n")
                     .isEmpty());
        const auto out = laptop.sync();
        verifyDone(out);
        QCOMPARE(laptop.list().entryCount(), 1);
        QCOMPARE(laptop.list().entries[0].name, std::string("Good"));
    }

    void cardTheServerRefusesIsSkippedAndCounted()
    {
        // A server that takes no request body over 4 KiB: a card with long gift ideas gets 413.
        RadicaleServer small;
        small.addUser(user, password);
        small.setMaxContentLength(4096);
        QVERIFY2(small.start(), qPrintable(small.log()));
        QVERIFY(small.makeBook(user, password, "book", "Book"));
        const QUrl smallBook = small.url().resolved(QUrl("/anna/book/"));
        Profile laptop(small.url(), smallBook);
        BirthdayEntry big = entry("Bert", "10", "3", "1970");
        big.giftIdeas = std::string(6000, 'x');
        laptop.setList({{entry("Anna", "10", "3", "1970"), big, entry("Carl", "10", "3", "1970")}});
        const QByteArray listBefore = QByteArray::fromStdString(formatList(laptop.list()));

        const auto out = laptop.sync();
        verifyDone(out);
        QCOMPARE(out.rejected, 1);
        QCOMPARE(out.pushedNew, 2);
        QVERIFY(summary(out).contains("1 cards skipped"));
        QCOMPARE(QByteArray::fromStdString(formatList(laptop.list())), listBefore);
        QCOMPARE(cardCount(small, small.storageFolder() + "/collection-root/anna/book"), 2);
        // Not taken for synced: the next sync offers it again.
        const auto again = laptop.sync();
        verifyDone(again);
        QCOMPARE(again.rejected, 1);
        QCOMPARE(again.pushedNew, 0);
    }

    void concurrentWriterGetsMergedNotOverwritten()
    {
        Profile laptop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        BirthdayEntry a = laptop.list().entries[0];
        a.contactField1 = "111";
        laptop.edit(0, a);
        const QString href = QString::fromStdString(laptop.state().records.at(0).href);

        // Between our fetch and our PUT, the phone adds an e-mail to the card.
        bool done = false;
        const auto out = laptop.sync(false, password, [&](const QByteArray &method, const QUrl &) {
            if (method != "PUT" || done)
                return;
            done = true;
            QByteArray card = server.getCard(user, password, href);
            card.replace("END:VCARD", "EMAIL:anna@example.org\r\nEND:VCARD");
            server.putCard(user, password, href, card);
        });
        verifyDone(out);
        QVERIFY(done);
        QCOMPARE(out.pushedChanged, 1);
        const QByteArray card = server.getCard(user, password, href);
        QVERIFY2(card.contains("TEL:111") && card.contains("EMAIL:anna@example.org"), card.constData());
        QCOMPARE(laptop.list().entries[0].contactField2, std::string("anna@example.org"));
    }

    void expiredTokenMeansAFullResync()
    {
        Profile laptop(server.url(), book);
        laptop.setList({{entry("Anna", "10", "3", "1970")}});
        verifyDone(laptop.sync());
        SyncState s = laptop.state();
        QVERIFY(!s.syncToken.empty());
        s.syncToken = "http://radicale.org/ns/sync/0000";
        laptop.setState(s);
        const auto out = laptop.sync();
        verifyDone(out);
        QCOMPARE(laptop.list().entryCount(), 1);
        QCOMPARE(cardCount(server, bookFolder), 1);
        QVERIFY(laptop.state().syncToken != "http://radicale.org/ns/sync/0000");
    }
};

QTEST_GUILESS_MAIN(TestSyncTwoProfiles)
#include "test_synctwoprofiles.moc"
