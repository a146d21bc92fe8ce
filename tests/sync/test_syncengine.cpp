// The sync rules without a network: pairing, merging, conflicts, deletions
// that keep the person, the mass-removal guard and the 500 limit.

#include "formats/vcard.h"
#include "sync/syncengine.h"
#include "sync/syncstate.h"

#include "entrybuilder.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace gw;
using namespace gw::sync;

using testsupport::entry;

namespace {

const CalendarDate today{24, 12, 2026};
const std::string bookPath = "/anna/family/";

vcard::Card parseCard(const std::string &lines, const std::string &version = "3.0")
{
    const std::string text = "BEGIN:VCARD\r\nVERSION:" + version + "\r\n" + lines + "END:VCARD\r\n";
    auto parsed = vcard::parse(text);
    return *parsed.cards.at(0).card;
}

ServerCard serverCard(const std::string &href, const std::string &etag, const std::string &lines)
{
    return {bookPath + href, etag, parseCard(lines), false};
}

std::string annaLines(const std::string &extra = {})
{
    return "UID:a\r\nFN:Anna\r\nN:;Anna;;;\r\nBDAY:1970-03-10\r\n" + extra;
}

SyncRecord record(const std::string &href, const std::string &etag, const BirthdayEntry &synced)
{
    SyncRecord r;
    r.href = bookPath + href;
    r.etag = etag;
    r.key = EntryIdentity::of(synced);
    r.synced = synced;
    return r;
}

PlanInputs inputs()
{
    static int next = 0;
    PlanInputs in;
    in.today = today;
    in.bookPath = bookPath;
    in.newUid = [] { return "uid-" + std::to_string(++next); };
    return in;
}

BirthdayList listOf(std::initializer_list<BirthdayEntry> entries)
{
    BirthdayList list;
    list.entries = entries;
    return list;
}

std::string cardText(const PushAction &push)
{
    return push.vcard;
}

} // namespace

class TestSyncEngine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stateSurvivesItsFile()
    {
        SyncState state;
        state.book = "https://dav.example.org/anna/family/";
        state.syncToken = "tok\t1";
        BirthdayEntry odd = entry("Tab\there \\ and\nline", "10", "3", "1970");
        odd.giftIdeas = std::string("bytes \xff\xfe", 8);
        state.records.push_back(record("a.vcf", "\"e1\"", odd));
        state.records.back().createdHere = true;
        state.records.back().written = {"00ff00ff00ff00ff", "0123456789abcdef"};
        state.deletions.push_back(record("b.vcf", "\"e2\"", entry("Bert", "10", "3", "1970")));
        state.deletions.back().written = {"fedcba9876543210"};
        const auto back = parseSyncState(formatSyncState(state));
        QVERIFY(back);
        QVERIFY(*back == state);
    }

    // Lines end in LF or CR LF, the last one maybe in nothing; a line of a
    // kind a later version writes is kept and written back.
    void stateReadsAsOtherToolsLeaveIt_data()
    {
        QTest::addColumn<bool>("crlf");
        QTest::addColumn<bool>("finalLineEnd");
        QTest::addColumn<QByteArray>("laterLine"); // a kind a later version writes, before "token"
        QTest::newRow("CR LF") << true << true << QByteArray();
        QTest::newRow("no final line end") << false << false << QByteArray();
        QTest::newRow("CR LF, no final line end") << true << false << QByteArray();
        QTest::newRow("a later version's line") << false << true << QByteArray("wrote\t/a.vcf\tFN TEL");
        QTest::newRow("an empty line") << false << true << QByteArray("");
    }
    void stateReadsAsOtherToolsLeaveIt()
    {
        QFETCH(bool, crlf);
        QFETCH(bool, finalLineEnd);
        QFETCH(QByteArray, laterLine);
        SyncState state;
        state.book = "https://dav.example.org/anna/family/";
        state.syncToken = "t1";
        state.records.push_back(record("a.vcf", "\"e1\"", entry("Anna", "10", "3", "1970")));
        state.deletions.push_back(record("b.vcf", "\"e2\"", entry("Bert", "10", "3", "1970")));
        QByteArray bytes = QByteArray::fromStdString(formatSyncState(state));
        const bool later = !laterLine.isNull();
        if (later)
            bytes.replace("token\t", QByteArray(laterLine + "\ntoken\t"));
        if (crlf)
            bytes.replace("\n", "\r\n");
        if (!finalLineEnd)
            bytes.chop(crlf ? 2 : 1);

        const auto back = parseSyncState(bytes.toStdString());
        QVERIFY(back);
        if (later)
            state.otherLines.push_back(laterLine.toStdString());
        QVERIFY(*back == state);
        // Written back with the rest, after the lines of this version.
        if (later)
            QVERIFY(QByteArray::fromStdString(formatSyncState(*back))
                        .endsWith(QByteArray('\n' + laterLine + '\n')));
    }

    void damagedStateIsNoState_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("other file") << QByteArray("5\nAnna\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("a later format") << QByteArray("gladwick-sync-state 2\nbook\thttps://x/\n");
        QTest::newRow("bad escape") << QByteArray("gladwick-sync-state 1\nbook\t\\q\n");
        QTest::newRow("short record") << QByteArray("gladwick-sync-state 1\nrecord\t/a.vcf\tu\n");
    }
    void damagedStateIsNoState()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!parseSyncState(bytes.toStdString()));
        QTemporaryDir dir;
        const QString path = dir.filePath("sync-state.txt");
        QVERIFY(testsupport::writeBytes(path, bytes));
        QCOMPARE(loadSyncState(path.toStdString()).outcome, LoadedSyncState::Outcome::Unreadable);
    }

    // Absent is a profile that never synced; anything else that is not a
    // state must stop the sync, not start it afresh. A pipe never blocks.
    void loadTellsAbsentFromUnreadable()
    {
        QTemporaryDir dir;
        const std::string path = dir.filePath("sync-state.txt").toStdString();
        QCOMPARE(loadSyncState(path).outcome, LoadedSyncState::Outcome::Absent);
        QVERIFY(saveSyncState(path, SyncState{}));
        QCOMPARE(loadSyncState(path).outcome, LoadedSyncState::Outcome::Read);
        QVERIFY(QFile::remove(QString::fromStdString(path)));

        QVERIFY(QDir(dir.path()).mkdir("sync-state.txt"));
        QCOMPARE(loadSyncState(path).outcome, LoadedSyncState::Outcome::Unreadable);
        QVERIFY(QDir(dir.path()).rmdir("sync-state.txt"));

        QVERIFY(::mkfifo(path.c_str(), 0600) == 0);
        // Should the read ever wait for a writer, this one comes and lets it end.
        std::atomic<bool> read = false;
        std::thread writer([&] {
            for (int i = 0; i < 200 && !read; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (read)
                return;
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        const LoadedSyncState fifo = loadSyncState(path);
        read = true;
        writer.join();
        QCOMPARE(fifo.outcome, LoadedSyncState::Outcome::Unreadable);
        // Nothing to copy from a pipe; setting it aside still clears the way.
        QVERIFY(!keepUnreadableState(path));
        QVERIFY(setStateAside(path));
        QCOMPARE(loadSyncState(path).outcome, LoadedSyncState::Outcome::Absent);
    }

    void unreadableStateIsCopiedThenSetAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("sync-state.txt");
        const QString copy = dir.filePath("sync-state-unreadable.txt");
        QCOMPARE(QString::fromStdString(unreadableStateCopy(path.toStdString())), copy);
        const QByteArray damaged("gladwick-sync-state 1\nrecord\t/a.vcf\n");
        QVERIFY(testsupport::writeBytes(path, damaged));
        QVERIFY(keepUnreadableState(path.toStdString()));
        QCOMPARE(testsupport::readBytes(path), damaged);
        QCOMPARE(testsupport::readBytes(copy), damaged);
        QVERIFY(setStateAside(path.toStdString()));
        QVERIFY(!QFile::exists(path));
        QCOMPARE(testsupport::readBytes(copy), damaged);
        QVERIFY(setStateAside(path.toStdString())); // nothing left to set aside
    }

    void stateLockIsOneHolderAtATime()
    {
        QTemporaryDir dir;
        const std::string state = dir.filePath("sync-state.txt").toStdString();
        {
            const SyncStateLock first(state);
            QCOMPARE(first.outcome(), SyncStateLock::Outcome::Taken);
            QVERIFY(SyncStateLock(state).busy());
            QVERIFY(SyncStateLock(state, 100).busy()); // waited, still held
        }
        QCOMPARE(SyncStateLock(state).outcome(), SyncStateLock::Outcome::Taken);
        // No folder to hold the lock file: nobody can hold it, nothing waits.
        QCOMPARE(SyncStateLock(dir.filePath("gone/sync-state.txt").toStdString()).outcome(),
                 SyncStateLock::Outcome::NoFile);
    }

    void editsCarryTheirRecordAndDeletionsAreRemembered()
    {
        // Two equal Annas: the second one's record must move, not the first's.
        const BirthdayList list = listOf({entry("Anna", "10", "3", "1970"), entry("Bert", "10", "3", "1970"),
                                          entry("Anna", "10", "3", "1970")});
        SyncState state;
        state.records = {record("1.vcf", "e1", entry("Anna", "10", "3", "1970")),
                         record("2.vcf", "e2", entry("Bert", "10", "3", "1970")),
                         record("3.vcf", "e3", entry("Anna", "10", "3", "1970"))};
        recordEdit(state, list, 2, entry("Anna Maria", "10", "3", "1970"));
        QCOMPARE(state.records[2].key.name, std::string("Anna Maria"));
        QCOMPARE(state.records[0].key.name, std::string("Anna"));

        recordDeletion(state, list, 1);
        QCOMPARE(state.records.size(), std::size_t(2));
        QCOMPARE(state.deletions.size(), std::size_t(1));
        QCOMPARE(state.deletions[0].href, bookPath + "2.vcf");

        // Undone: Bert's card is his again, nothing to push as a deletion.
        recordRestore(state, entry("Bert", "10", "3", "1970"));
        QVERIFY(state.deletions.empty());
        QCOMPARE(state.records.back().href, bookPath + "2.vcf");
    }

    void firstSyncPairsEqualNamesAndDates()
    {
        BirthdayEntry mine = entry("Anna", "10", "3", "1970");
        mine.contactField2 = "anna@example.org";
        const auto plan =
            planSync(listOf({mine}), {}, {serverCard("a.vcf", "e1", annaLines("TEL:123\r\n"))}, inputs());
        QCOMPARE(plan.list.entryCount(), 1);
        QCOMPARE(plan.list.entries[0].contactField1, std::string("123"));
        QCOMPARE(plan.list.entries[0].contactField2, std::string("anna@example.org"));
        // One update (the e-mail), no new card.
        QCOMPARE(plan.pushes.size(), std::size_t(1));
        QCOMPARE(plan.pushes[0].kind, PushKind::Update);
        QVERIFY(cardText(plan.pushes[0]).find("EMAIL") != std::string::npos);
        QCOMPARE(plan.state.records.size(), std::size_t(1));
    }

    void firstSyncPairsOnlyEqualDates_data()
    {
        QTest::addColumn<QString>("bday");
        QTest::newRow("another year") << "1985-03-10";
        QTest::newRow("another day") << "1970-03-11";
        QTest::newRow("another month") << "1970-04-10";
    }

    // Two people of one name: a card is paired by name and date, never by
    // name alone, or one person's card would be written over the other's.
    void firstSyncPairsOnlyEqualDates()
    {
        QFETCH(QString, bday);
        BirthdayEntry mine = entry("Anna", "10", "3", "1970");
        mine.contactField1 = "111";
        const std::string lines =
            "UID:a\r\nFN:Anna\r\nN:;Anna;;;\r\nBDAY:" + bday.toStdString() + "\r\nTEL:222\r\n";
        const auto plan = planSync(listOf({mine}), {}, {serverCard("a.vcf", "e1", lines)}, inputs());
        QCOMPARE(plan.list.entryCount(), 2);
        QCOMPARE(plan.list.entries[0].contactField1, std::string("111"));
        QCOMPARE(plan.list.entries[0].birthYear, std::string("1970"));
        QCOMPARE(plan.list.entries[1].contactField1, std::string("222"));
        // Ours goes up as a card of its own; the server's card is left as it is.
        QCOMPARE(plan.pushes.size(), std::size_t(1));
        QCOMPARE(plan.pushes[0].kind, PushKind::Create);
        QVERIFY(cardText(plan.pushes[0]).find("TEL:111") != std::string::npos);
    }

    void newEntriesBecomeCardsWithTheirUid()
    {
        BirthdayEntry mine = entry("Carl", "29", "2", "1988");
        mine.giftIdeas = "Books";
        const auto plan = planSync(listOf({mine, entry("Nodate", "31", "2", "1990")}), {}, {}, inputs());
        QCOMPARE(plan.pushes.size(), std::size_t(1));
        const PushAction &push = plan.pushes[0];
        QCOMPARE(push.kind, PushKind::Create);
        QVERIFY(push.ifMatch.empty());
        QCOMPARE(push.href, bookPath + push.record.uid + ".vcf");
        QVERIFY(push.vcard.find("BDAY:1988-02-29") != std::string::npos);
        QVERIFY(push.vcard.find("X-GLADWICK-GIFT-IDEAS:Books") != std::string::npos);
        QVERIFY(push.vcard.find("NOTE") == std::string::npos);
        QVERIFY(push.vcard.find(std::string(productId)) != std::string::npos);
        QCOMPARE(plan.counts.undatedEntries, 1);
        QVERIFY(push.record.createdHere);
    }

    void newCardsArePulledWhenTheyHaveADay_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("pulled");
        QTest::addColumn<QString>("year");
        QTest::newRow("full birthday") << "FN:Dora\r\nBDAY:19800101\r\n" << true << "1980";
        QTest::newRow("no birthday") << "FN:Dora\r\nTEL:1\r\n" << false << "";
        QTest::newRow("no year") << "FN:Dora\r\nBDAY:--0101\r\n" << true << "";
        QTest::newRow("Apple's hidden year") << "FN:Dora\r\nBDAY;X-APPLE-OMIT-YEAR=1604:1604-01-01\r\n"
                                             << true << "";
        QTest::newRow("year in the future: without it") << "FN:Dora\r\nBDAY:2030-01-01\r\n" << true << "";
        QTest::newRow("text birthday") << "FN:Dora\r\nBDAY;VALUE=text:early May\r\n" << false << "";
    }
    void newCardsArePulledWhenTheyHaveADay()
    {
        QFETCH(QString, lines);
        QFETCH(bool, pulled);
        QFETCH(QString, year);
        const auto plan = planSync({}, {}, {serverCard("d.vcf", "e", lines.toStdString())}, inputs());
        QCOMPARE(plan.list.entryCount(), pulled ? 1 : 0);
        QCOMPARE(plan.counts.pulledNew, pulled ? 1 : 0);
        QVERIFY(plan.pushes.empty());
        if (pulled) {
            QCOMPARE(QString::fromStdString(plan.list.entries[0].birthYear), year);
            QCOMPARE(plan.list.entries[0].remindOn, std::string("1"));
            QCOMPARE(plan.state.records.at(0).href, bookPath + "d.vcf");
        }
    }

    void yearHiddenOnThePhone_data()
    {
        // Anna 10.3. as last synced, as in the list now, and her card's BDAY line now.
        QTest::addColumn<QString>("synced"); // day.month.year
        QTest::addColumn<QString>("mine");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("bday");
        QTest::addColumn<QString>("result"); // the entry's date after the sync
        QTest::addColumn<QString>("pushed"); // the pushed card's BDAY line; empty: no push

        QTest::newRow("hidden, 3.0 form") << "10.3.1970"
                                          << "10.3.1970"
                                          << "3.0"
                                          << "BDAY:--03-10"
                                          << "10.3.1970" << QString();
        QTest::newRow("hidden, Apple's form") << "10.3.1970"
                                              << "10.3.1970"
                                              << "3.0"
                                              << "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-10"
                                              << "10.3.1970" << QString();
        QTest::newRow("hidden, 4.0 form") << "10.3.1970"
                                          << "10.3.1970"
                                          << "4.0"
                                          << "BDAY:--0310"
                                          << "10.3.1970" << QString();
        QTest::newRow("hidden as Google's text") << "10.3.1970"
                                                 << "10.3.1970"
                                                 << "3.0"
                                                 << "BDAY;VALUE=text:--0310"
                                                 << "10.3.1970" << QString();
        QTest::newRow("hidden, and the day changed: taken") << "10.3.1970"
                                                            << "10.3.1970"
                                                            << "3.0"
                                                            << "BDAY:--03-11"
                                                            << "11.3." << QString();
        QTest::newRow("shown again with another year: taken") << "10.3.1970"
                                                              << "10.3.1970"
                                                              << "3.0"
                                                              << "BDAY:1971-03-10"
                                                              << "10.3.1971" << QString();
        QTest::newRow("hidden, the day changed here: Apple's form kept")
            << "10.3.1970"
            << "12.3.1970"
            << "3.0"
            << "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-10"
            << "12.3.1970"
            << "BDAY;X-APPLE-OMIT-YEAR=1604:1604-03-12";
        QTest::newRow("hidden, the day changed here: 4.0 form kept") << "10.3.1970"
                                                                     << "12.3.1970"
                                                                     << "4.0"
                                                                     << "BDAY:--0310"
                                                                     << "12.3.1970"
                                                                     << "BDAY:--0312";
        QTest::newRow("no year on either side") << "10.3."
                                                << "10.3."
                                                << "3.0"
                                                << "BDAY:--03-10"
                                                << "10.3." << QString();
        QTest::newRow("no year, the day changed here") << "10.3."
                                                       << "11.3."
                                                       << "4.0"
                                                       << "BDAY:--0310"
                                                       << "11.3."
                                                       << "BDAY:--0311";
        QTest::newRow("a year never on the card goes up") << "10.3."
                                                          << "10.3.1970"
                                                          << "3.0"
                                                          << "BDAY:--03-10"
                                                          << "10.3.1970"
                                                          << "BDAY:1970-03-10";
    }
    void yearHiddenOnThePhone()
    {
        QFETCH(QString, synced);
        QFETCH(QString, mine);
        QFETCH(QString, version);
        QFETCH(QString, bday);
        QFETCH(QString, result);
        QFETCH(QString, pushed);
        const auto anna = [](const QString &date) {
            const QStringList parts = date.split(u'.');
            return entry("Anna", parts[0].toStdString(), parts[1].toStdString(), parts[2].toStdString());
        };
        SyncState state;
        state.records = {record("a.vcf", "e1", anna(synced))};
        state.records[0].key = EntryIdentity::of(anna(mine)); // Gladwick's edit moves the record's key
        const ServerCard card{
            bookPath + "a.vcf", "e2",
            parseCard("UID:a\r\nFN:Anna\r\n" + bday.toStdString() + "\r\n", version.toStdString()), false};
        const auto plan = planSync(listOf({anna(mine)}), state, {card}, inputs());
        QCOMPARE(plan.list.entryCount(), 1);
        const BirthdayEntry &e = plan.list.entries[0];
        QCOMPARE(QString::fromStdString(e.birthDay + "." + e.birthMonth + "." + e.birthYear), result);
        QCOMPARE(plan.pushes.size(), std::size_t(pushed.isEmpty() ? 0 : 1));
        if (!pushed.isEmpty())
            QVERIFY2(plan.pushes[0].vcard.find("\r\n" + pushed.toStdString() + "\r\n") != std::string::npos,
                     plan.pushes[0].vcard.c_str());

        // The next sync, with the card as it is then, changes nothing more.
        SyncState after = plan.state;
        ServerCard now = card;
        if (!plan.pushes.empty()) {
            applyPush(after, plan.pushes[0], "e3");
            now = {bookPath + "a.vcf", "e3", *vcard::parse(plan.pushes[0].vcard).cards.at(0).card, false};
        }
        const auto again = planSync(plan.list, after, {now}, inputs());
        QVERIFY(again.pushes.empty());
        QCOMPARE(again.list, plan.list);
    }

    void firstSyncPairsACardThatHidesTheYear()
    {
        const auto plan =
            planSync(listOf({entry("Anna", "10", "3", "1970")}), {},
                     {serverCard("a.vcf", "e1", "UID:a\r\nFN:Anna\r\nBDAY:--03-10\r\n")}, inputs());
        QCOMPARE(plan.list.entryCount(), 1);
        QCOMPARE(plan.list.entries[0].birthYear, std::string("1970"));
        QCOMPARE(plan.counts.pulledNew, 0);
        QVERIFY(plan.pushes.empty());
    }

    void threeWayMerge_data()
    {
        // base: Anna with phone 1 and e-mail a@x; each side may change phone or e-mail.
        QTest::addColumn<QString>("localPhone");
        QTest::addColumn<QString>("localMail");
        QTest::addColumn<QString>("serverPhone");
        QTest::addColumn<QString>("serverMail");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<int>("conflicts");
        QTest::addColumn<bool>("push");
        QTest::newRow("nothing changed") << "1"
                                         << "a@x"
                                         << "1"
                                         << "a@x"
                                         << "1"
                                         << "a@x" << 0 << false;
        QTest::newRow("server changed") << "1"
                                        << "a@x"
                                        << "2"
                                        << "a@x"
                                        << "2"
                                        << "a@x" << 0 << false;
        QTest::newRow("here changed") << "2"
                                      << "a@x"
                                      << "1"
                                      << "a@x"
                                      << "2"
                                      << "a@x" << 0 << true;
        QTest::newRow("different fields") << "2"
                                          << "a@x"
                                          << "1"
                                          << "b@x"
                                          << "2"
                                          << "b@x" << 0 << true;
        QTest::newRow("same change") << "2"
                                     << "a@x"
                                     << "2"
                                     << "a@x"
                                     << "2"
                                     << "a@x" << 0 << false;
        QTest::newRow("same field") << "2"
                                    << "a@x"
                                    << "3"
                                    << "a@x"
                                    << "3"
                                    << "a@x" << 1 << false;
        QTest::newRow("cleared here") << ""
                                      << "a@x"
                                      << "1"
                                      << "b@x"
                                      << ""
                                      << "b@x" << 0 << true;
    }
    void threeWayMerge()
    {
        QFETCH(QString, localPhone);
        QFETCH(QString, localMail);
        QFETCH(QString, serverPhone);
        QFETCH(QString, serverMail);
        QFETCH(QString, phone);
        QFETCH(QString, mail);
        QFETCH(int, conflicts);
        QFETCH(bool, push);

        BirthdayEntry base = entry("Anna", "10", "3", "1970");
        base.contactField1 = "1";
        base.contactField2 = "a@x";
        BirthdayEntry mine = base;
        mine.contactField1 = localPhone.toStdString();
        mine.contactField2 = localMail.toStdString();
        mine.remindArmed = "0"; // local only: never travels
        mine.picturePath = "pictures/Anna.png";
        SyncState state;
        state.records = {record("a.vcf", "e1", base)};
        const bool serverChanged = serverPhone != "1" || serverMail != "a@x";
        const std::string serverLines =
            annaLines("TEL:" + serverPhone.toStdString() + "\r\nEMAIL:" + serverMail.toStdString() +
                      "\r\nORG:Choir\r\n");
        const auto plan = planSync(listOf({mine}), state,
                                   {serverCard("a.vcf", serverChanged ? "e2" : "e1", serverLines)}, inputs());
        QCOMPARE(plan.list.entryCount(), 1);
        const BirthdayEntry &result = plan.list.entries[0];
        QCOMPARE(QString::fromStdString(result.contactField1), phone);
        QCOMPARE(QString::fromStdString(result.contactField2), mail);
        QCOMPARE(result.remindArmed, std::string("0"));
        QCOMPARE(result.picturePath, std::string("pictures/Anna.png"));
        QCOMPARE(int(plan.conflicts.size()), conflicts);
        if (conflicts) {
            QCOMPARE(plan.conflicts[0].gaveWay, localPhone.toStdString());
            QCOMPARE(plan.conflicts[0].kept, serverPhone.toStdString());
            QCOMPARE(plan.conflicts[0].name, std::string("Anna"));
        }
        QCOMPARE(plan.pushes.size(), std::size_t(push ? 1 : 0));
        if (push) {
            QCOMPARE(plan.pushes[0].ifMatch, std::string(serverChanged ? "e2" : "e1"));
            QVERIFY(plan.pushes[0].vcard.find("ORG:Choir") != std::string::npos); // kept
        }
        // The base of the next merge is what the server holds now.
        QCOMPARE(plan.state.records.at(0).etag, std::string(serverChanged ? "e2" : "e1"));
    }

    void birthdayGoneElsewhereLeavesTheList_data()
    {
        QTest::addColumn<bool>("cardDeleted");
        QTest::addColumn<bool>("changedHere");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("pushes");
        QTest::newRow("BDAY removed") << false << false << 0 << 0;
        QTest::newRow("card deleted") << true << false << 0 << 0;
        QTest::newRow("BDAY removed, changed here") << false << true << 1 << 1;
        QTest::newRow("card deleted, changed here") << true << true << 1 << 1;
    }
    void birthdayGoneElsewhereLeavesTheList()
    {
        QFETCH(bool, cardDeleted);
        QFETCH(bool, changedHere);
        QFETCH(int, entries);
        QFETCH(int, pushes);
        BirthdayEntry mine = entry("Anna", "10", "3", "1970");
        SyncState state;
        state.records = {record("a.vcf", "e1", mine)};
        if (changedHere)
            mine.contactField1 = "555";
        std::vector<ServerCard> server;
        if (!cardDeleted)
            server.push_back(serverCard("a.vcf", "e2", "UID:a\r\nFN:Anna\r\nORG:Choir\r\n"));
        const auto plan = planSync(listOf({mine}), state, server, inputs());
        QCOMPARE(plan.list.entryCount(), entries);
        QCOMPARE(int(plan.pushes.size()), pushes);
        if (pushes)
            QCOMPARE(plan.pushes[0].kind, cardDeleted ? PushKind::Create : PushKind::Update);
        QCOMPARE(plan.counts.removedHere, 1 - entries);
    }

    void unreadableCardIsSkippedAndCounted_data()
    {
        QTest::addColumn<bool>("known");
        QTest::newRow("new to this profile") << false;
        QTest::newRow("paired before, changed here") << true;
    }
    void unreadableCardIsSkippedAndCounted()
    {
        QFETCH(bool, known);
        BirthdayEntry mine = entry("Anna", "10", "3", "1970");
        SyncState state;
        if (known)
            state.records = {record("a.vcf", "e1", mine)};
        mine.contactField1 = "555";
        const ServerCard broken{bookPath + "a.vcf", "e2", std::nullopt, true};
        const auto plan = planSync(listOf({mine}), state, {broken}, inputs());
        QCOMPARE(plan.counts.unreadable, 1);
        QVERIFY(plan.list == listOf({mine}));
        // A known card keeps its record as it was (tried again next time), and
        // nothing is written over it; an unknown one leaves the entry to be pushed new.
        QCOMPARE(plan.state.records, state.records);
        QCOMPARE(int(plan.pushes.size()), known ? 0 : 1);
        if (!known)
            QCOMPARE(plan.pushes[0].kind, PushKind::Create);
    }

    void entryMissingFromTheListIsPulledAgain()
    {
        SyncState state;
        state.records = {record("a.vcf", "e1", entry("Anna", "10", "3", "1970"))};
        const auto plan = planSync({}, state, {serverCard("a.vcf", "e1", annaLines())}, inputs());
        QCOMPARE(plan.list.entryCount(), 1);
        QVERIFY(plan.pushes.empty()); // never pushed as a deletion
    }

    // A card goes only while it holds nothing but what Gladwick wrote at its
    // last push; else the birthday and the gift ideas leave it and every
    // other line stays as the server had it.
    void deletionKeepsThePerson_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<bool>("recorded"); // what Gladwick wrote is in the state
        QTest::addColumn<int>("kind");
        const std::string ours = "PRODID:" + std::string(productId) + "\r\n";
        QTest::newRow("someone's contact")
            << QString::fromStdString(annaLines("ORG:Choir\r\n")) << false << int(PushKind::StripBirthday);
        QTest::newRow("made by Gladwick")
            << QString::fromStdString(annaLines(ours)) << true << int(PushKind::Delete);
        QTest::newRow("made by Gladwick, reordered and its REV and PRODID rewritten")
            << QString::fromStdString("REV:20270101T000000Z\r\nPRODID:-//Other//EN\r\n" + annaLines()) << true
            << int(PushKind::Delete);
        QTest::newRow("made by Gladwick, a phone added by another client")
            << QString::fromStdString(annaLines(ours + "TEL;TYPE=cell:+49 30 1234\r\n")) << true
            << int(PushKind::StripBirthday);
        // Lines Gladwick would write, but not written by it: the card is someone's.
        QTest::newRow("Gladwick's lines, no product")
            << QString::fromStdString(annaLines("TEL:1\r\n")) << false << int(PushKind::StripBirthday);
        QTest::newRow("Gladwick's lines, another product")
            << QString::fromStdString(annaLines("PRODID:-//Other Maker//Contacts 2//EN\r\nTEL:1\r\n"))
            << false << int(PushKind::StripBirthday);
        QTest::newRow("Gladwick's lines, a product named like it")
            << QString::fromStdString(annaLines("PRODID:" + std::string(productId) + " fork\r\nTEL:1\r\n"))
            << false << int(PushKind::StripBirthday);
        QTest::newRow("made by Gladwick, its name changed by another client")
            << QString::fromStdString("UID:a\r\nFN:Anna Berg\r\nN:;Anna;;;\r\nBDAY:1970-03-10\r\n" + ours)
            << true << int(PushKind::StripBirthday);
        QTest::newRow("Gladwick's product id, nothing recorded")
            << QString::fromStdString(annaLines(ours)) << false << int(PushKind::StripBirthday);
    }
    void deletionKeepsThePerson()
    {
        QFETCH(QString, lines);
        QFETCH(bool, recorded);
        QFETCH(int, kind);
        const std::string gift = "X-GLADWICK-GIFT-IDEAS:Scarf\r\n";
        SyncState state;
        state.deletions = {record("a.vcf", "e1", entry("Anna", "10", "3", "1970"))};
        if (recorded)
            state.deletions[0].written =
                lineFingerprints(parseCard(annaLines("PRODID:" + std::string(productId) + "\r\n") + gift));
        const std::string text = lines.toStdString() + gift;
        const auto plan = planSync({}, state, {serverCard("a.vcf", "e1", text)}, inputs());
        QCOMPARE(plan.list.entryCount(), 0);
        QCOMPARE(plan.pushes.size(), std::size_t(1));
        QCOMPARE(int(plan.pushes[0].kind), kind);
        QCOMPARE(plan.pushes[0].ifMatch, std::string("e1"));
        if (kind == int(PushKind::StripBirthday)) {
            std::string kept = text;
            for (const std::string line : {"BDAY:1970-03-10\r\n", "X-GLADWICK-GIFT-IDEAS:Scarf\r\n"})
                kept.erase(kept.find(line), line.size());
            QCOMPARE(plan.pushes[0].vcard, "BEGIN:VCARD\r\nVERSION:3.0\r\n" + kept + "END:VCARD\r\n");
        }
    }

    // A card that came with LF (as an XML reader hands it over) goes back with
    // CR LF; the lines Gladwick does not change keep their bytes, folds included.
    void pushedCardsEndLinesInCrLf_data()
    {
        QTest::addColumn<bool>("deleted"); // the birthday deleted here, else the gift ideas changed
        QTest::newRow("changed") << false;
        QTest::newRow("birthday deleted") << true;
    }
    void pushedCardsEndLinesInCrLf()
    {
        QFETCH(bool, deleted);
        const std::string note = "NOTE:a long note that another client\n folded for its own reasons";
        const std::string lf = "BEGIN:VCARD\nVERSION:3.0\nUID:a\nFN:Anna\nN:;Anna;;;\nBDAY:1970-03-10\n" +
                               note + "\nTEL;type=cell:+49 30 1234\nEND:VCARD\n";
        const ServerCard sc{bookPath + "a.vcf", "e2", vcard::parse(lf).cards.at(0).card, false};
        BirthdayEntry anna = entry("Anna", "10", "3", "1970");
        SyncState state;
        state.records = {record("a.vcf", "e2", anna)};
        if (deleted) {
            state.deletions = state.records;
            state.records.clear();
        }
        anna.giftIdeas = "Gloves";
        const auto plan = planSync(deleted ? BirthdayList{} : listOf({anna}), state, {sc}, inputs());
        QCOMPARE(plan.pushes.size(), std::size_t(1));
        const std::string &bytes = plan.pushes[0].vcard;
        for (std::size_t i = bytes.find('\n'); i != std::string::npos; i = bytes.find('\n', i + 1))
            QVERIFY2(i > 0 && bytes[i - 1] == '\r', bytes.c_str());
        std::string noteCrLf = note;
        noteCrLf.insert(noteCrLf.find('\n'), "\r");
        QVERIFY(bytes.find("\r\n" + noteCrLf + "\r\nTEL;type=cell:+49 30 1234\r\n") != std::string::npos);
        QCOMPARE(bytes.find("BDAY") == std::string::npos, deleted);
    }

    // What Gladwick records as written is what a server hands back of its pushes.
    void writtenLinesFollowThePushes()
    {
        BirthdayEntry anna = entry("Anna", "10", "3", "1970");
        anna.giftIdeas = "Scarf; a book, \"Sea\"";
        const auto plan = planSync(listOf({anna}), {}, {}, inputs());
        const PushAction &create = plan.pushes.at(0);
        const vcard::Card created = *vcard::parse(create.vcard).cards.at(0).card;
        QCOMPARE(create.record.written, lineFingerprints(created));
        QVERIFY(holdsOnlyLinesWritten(created, create.record.written));

        // Another client adds a phone; Gladwick then changes the gift ideas:
        // the phone is not Gladwick's, the new gift line is.
        SyncState state;
        applyPush(state, create, "e1");
        vcard::Card edited = created;
        edited.add("TEL", "+49 40 999");
        ServerCard sc{create.href, "e2", vcard::parse(vcard::write(edited)).cards.at(0).card, false};
        anna.giftIdeas = "Gloves";
        const auto update = planSync(listOf({anna}), state, {sc}, inputs());
        QCOMPARE(update.pushes.size(), std::size_t(1));
        const vcard::Card updated = *vcard::parse(update.pushes[0].vcard).cards.at(0).card;
        QVERIFY(!holdsOnlyLinesWritten(updated, update.pushes[0].record.written));
        vcard::Card withoutPhone = updated;
        withoutPhone.removeAll("TEL");
        QVERIFY(holdsOnlyLinesWritten(withoutPhone, update.pushes[0].record.written));
    }

    void massRemovalGuard_data()
    {
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("deletedHere"); // deleted by the user, recorded
        QTest::addColumn<bool>("mass");
        QTest::newRow("one of two") << 2 << 1 << 0 << false;
        QTest::newRow("two of eight") << 8 << 2 << 0 << false;
        QTest::newRow("three of eight") << 8 << 3 << 0 << true;
        QTest::newRow("ten of forty") << 40 << 10 << 0 << false;
        QTest::newRow("eleven of a hundred") << 100 << 11 << 0 << true;
        QTest::newRow("two of six deleted here") << 6 << 0 << 2 << false;
        QTest::newRow("all of six deleted here") << 6 << 0 << 6 << false;
        QTest::newRow("two deleted here, three lost of twelve") << 12 << 3 << 2 << false;
        QTest::newRow("two deleted here, four lost of twelve") << 12 << 4 << 2 << true;
    }
    void massRemovalGuard()
    {
        QFETCH(int, book);
        QFETCH(int, removed);
        QFETCH(int, deletedHere);
        QFETCH(bool, mass);
        BirthdayList list;
        SyncState state;
        std::vector<ServerCard> server;
        for (int i = 0; i < book; ++i) {
            const std::string name = "P" + std::to_string(i);
            const BirthdayEntry e = entry(name, "10", "3", "1970");
            if (book - i <= deletedHere) {
                state.deletions.push_back(record(name + ".vcf", "e", e));
                server.push_back(serverCard(name + ".vcf", "e", "FN:" + name + "\r\nBDAY:1970-03-10\r\n"));
                continue;
            }
            state.records.push_back(record(name + ".vcf", "e", e));
            list.entries.push_back(e);
            // The removed ones lost their birthday on the server.
            const std::string bday = i < removed ? std::string() : "BDAY:1970-03-10\r\n";
            server.push_back(
                serverCard(name + ".vcf", i < removed ? "e2" : "e", "FN:" + name + "\r\n" + bday));
        }
        const auto plan = planSync(list, state, server, inputs());
        QCOMPARE(plan.removals(), removed);
        QCOMPARE(plan.isMassRemoval(), mass);
        QCOMPARE(int(plan.pushes.size()), deletedHere);
    }

    void pullStopsAtFiveHundred()
    {
        BirthdayList list;
        SyncState state;
        for (int i = 0; i < 498; ++i) {
            list.entries.push_back(entry("L" + std::to_string(i), "10", "3", "1970"));
            state.records.push_back(record("l" + std::to_string(i) + ".vcf", "e", list.entries.back()));
        }
        std::vector<ServerCard> server;
        for (int i = 0; i < 498; ++i)
            server.push_back({bookPath + "l" + std::to_string(i) + ".vcf", "e", std::nullopt, false});
        for (int i = 0; i < 5; ++i)
            server.push_back(serverCard("n" + std::to_string(i) + ".vcf", "e",
                                        "FN:N" + std::to_string(i) + "\r\nBDAY:1990-01-01\r\n"));
        const auto plan = planSync(list, state, server, inputs());
        QCOMPARE(plan.list.entryCount(), 500);
        QCOMPARE(plan.counts.pulledNew, 2);
        QCOMPARE(plan.counts.leftOutFull, 3);
    }

    void pushDoneUpdatesTheState()
    {
        SyncState state;
        const auto plan = planSync(listOf({entry("Anna", "10", "3", "1970")}), {}, {}, inputs());
        applyPush(state, plan.pushes.at(0), "\"new\"");
        QCOMPARE(state.records.size(), std::size_t(1));
        QCOMPARE(state.records[0].etag, std::string("\"new\""));
        // The next plan finds nothing to do.
        const auto again = planSync(listOf({entry("Anna", "10", "3", "1970")}), state,
                                    {{state.records[0].href, "\"new\"", std::nullopt, false}}, inputs());
        QVERIFY(again.pushes.empty());
        QCOMPARE(again.list.entryCount(), 1);
    }
};

QTEST_APPLESS_MAIN(TestSyncEngine)
#include "test_syncengine.moc"
