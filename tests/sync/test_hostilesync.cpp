// Whole syncs against broken and hostile servers (servers/hostile.py): no
// round removes birthdays unasked, each card is taken once and only from the
// book, and a push the server did not take is never reported as done nor
// lets its entry go.

#include "scriptserver.h"
#include "syncprofile.h"

#include <QTest>

using namespace gw;
using namespace gw::sync;

namespace {

struct Setup {
    ScriptServer server;
    SyncProfile profile;

    Setup(const QString &name, int cards)
        : server(QStringLiteral("hostile.py"), {name, QString::number(cards)}),
          profile(server.url(), server.url(0, QStringLiteral("/anna/book/")), QStringLiteral("anna"),
                  QStringLiteral("secret"))
    {
    }
};

QStringList names(const BirthdayList &list)
{
    QStringList result;
    for (const BirthdayEntry &e : list.entries)
        result.append(QString::fromStdString(e.name));
    result.sort();
    return result;
}

BirthdayEntry withGiftIdeas(BirthdayEntry e, const std::string &ideas)
{
    e.giftIdeas = ideas;
    return e;
}

} // namespace

class TestHostileSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyRoundIsGuarded()
    {
        // One PUT answered 412, and the read that follows finds all 20 cards gone.
        Setup s(QStringLiteral("gone-after-412"), 20);
        QVERIFY2(s.server.running(), qPrintable(s.server.log()));
        QCOMPARE(s.profile.sync().counts.pulledNew, 20);
        QVERIFY(s.profile.edit(0, withGiftIdeas(s.profile.list().entries[0], "Tea")));
        const SyncOutcome outcome = s.profile.sync();
        QCOMPARE(outcome.status, SyncOutcome::Status::NeedsConfirmation);
        QCOMPARE(s.profile.list().entryCount(), 20);
    }

    void eachCardIsTakenOnce()
    {
        // c0.vcf listed twice; c1.vcf also as ./c1.vcf and c1.vcf?x.
        Setup s(QStringLiteral("duplicate-hrefs"), 2);
        QVERIFY2(s.server.running(), qPrintable(s.server.log()));
        const SyncOutcome outcome = s.profile.sync();
        QVERIFY2(outcome.status == SyncOutcome::Status::Done && !outcome.error,
                 qPrintable(describe(outcome.error)));
        QCOMPARE(names(s.profile.list()), (QStringList{"Person 0", "Person 1"}));
        QCOMPARE(s.profile.state().records.size(), std::size_t(2));
    }

    void onlyTheBooksOwnCardsAreReadOrWritten()
    {
        // Listed beside the book: ../../other/x.vcf, /../../../../etc/y.vcf, %2e%2e/z.vcf.
        Setup s(QStringLiteral("outside-hrefs"), 2);
        QVERIFY2(s.server.running(), qPrintable(s.server.log()));
        const SyncOutcome first = s.profile.sync();
        QVERIFY2(first.status == SyncOutcome::Status::Done && !first.error,
                 qPrintable(describe(first.error)));
        QCOMPARE(names(s.profile.list()), (QStringList{"Person 0", "Person 1"}));
        QCOMPARE(first.outside, 3);
        QVERIFY(first.skipped() >= 3);

        // Every entry changed, one deleted: whatever is written goes into the book.
        const BirthdayList list = s.profile.list();
        for (int i = 0; i < list.entryCount(); ++i)
            QVERIFY(s.profile.edit(i, withGiftIdeas(list.entries[std::size_t(i)], "Book")));
        QVERIFY(s.profile.remove(0));
        const SyncOutcome second = s.profile.sync();
        QVERIFY2(second.status == SyncOutcome::Status::Done && !second.error,
                 qPrintable(describe(second.error)));
        for (const ScriptServer::Request &r : s.server.requests()) {
            if (r.method == "PUT" || r.method == "DELETE")
                QVERIFY2(r.path.startsWith("/anna/book/") && !r.path.contains(".."), r.path.constData());
        }
    }

    void cardTheServerDidNotKeepKeepsItsEntry()
    {
        // Every PUT answered 201 with an ETag, and nothing kept.
        Setup s(QStringLiteral("forgetful"), 0);
        QVERIFY2(s.server.running(), qPrintable(s.server.log()));
        QVERIFY(s.profile.setList(manyPeople(1)));
        const SyncOutcome first = s.profile.sync();
        QCOMPARE(first.status, SyncOutcome::Status::Done);
        QCOMPARE(first.notPushed, 1);
        QCOMPARE(first.pushedNew, 0);
        int puts = 0;
        for (const ScriptServer::Request &r : s.server.requests())
            puts += r.method == "PUT";
        QCOMPARE(puts, 2); // pushed, then once more
        // The next sync does not take the missing card for one removed from the book.
        const SyncOutcome second = s.profile.sync();
        QCOMPARE(second.counts.removedHere, 0);
        QCOMPARE(second.notPushed, 1);
        QCOMPARE(s.profile.list().entryCount(), 1);
    }

    void pushesThatNeverHoldAreCounted()
    {
        // ETags change at every listing: no If-Match holds, and every DELETE gets 412.
        Setup s(QStringLiteral("etag-churn"), 1);
        QVERIFY2(s.server.running(), qPrintable(s.server.log()));
        QCOMPARE(s.profile.sync().counts.pulledNew, 1);
        QVERIFY(s.profile.edit(0, withGiftIdeas(s.profile.list().entries[0], "Tea")));
        SyncOutcome outcome = s.profile.sync();
        QCOMPARE(outcome.status, SyncOutcome::Status::Done);
        QCOMPARE(outcome.pushedChanged, 0);
        QCOMPARE(outcome.notPushed, 1);
        QVERIFY2(summary(outcome).contains("1 changes not taken"), qPrintable(summary(outcome)));

        QVERIFY(s.profile.remove(0));
        outcome = s.profile.sync();
        QCOMPARE(outcome.removedOnServer, 0);
        QCOMPARE(outcome.notPushed, 1);
        QCOMPARE(s.profile.state().deletions.size(), std::size_t(1)); // tried again next time
    }
};

QTEST_GUILESS_MAIN(TestHostileSync)
#include "test_hostilesync.moc"
