#include "sync/syncrun.h"

#include "core/backups.h"
#include "core/files.h"
#include "desktop/textconv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QUuid>

#include <optional>
#include <set>
#include <unordered_map>

namespace gw::sync {

namespace {

constexpr int maxRounds = 3;

std::string text(const QString &s)
{
    return s.toStdString();
}

struct ServerSide {
    std::vector<ServerRef> refs;
    std::string token;
    int outside = 0; // members outside the book, skipped
};

// Every card the plan must know of: the changes since the token laid over the
// state's records, else the whole collection.
DavResult<ServerSide> readServer(DavClient &client, const QUrl &book, const SyncState &state)
{
    DavResult<ServerSide> result;
    if (!state.syncToken.empty()) {
        auto delta = client.syncCollection(book, QString::fromStdString(state.syncToken));
        if (delta.ok()) {
            std::unordered_map<std::string, std::string> etags;
            std::vector<std::string> order;
            for (const std::vector<SyncRecord> *list : {&state.records, &state.deletions})
                for (const SyncRecord &r : *list)
                    if (etags.emplace(r.href, r.etag).second)
                        order.push_back(r.href);
            for (const QString &gone : delta.value.removed)
                etags.erase(text(gone));
            for (const CardRef &changed : delta.value.changed) {
                if (etags.insert_or_assign(text(changed.href), text(changed.etag)).second)
                    order.push_back(text(changed.href));
            }
            for (const std::string &href : order)
                if (const auto it = etags.find(href); it != etags.end())
                    result.value.refs.push_back({href, it->second});
            result.value.token = text(delta.value.token);
            result.value.outside = delta.value.outside;
            return result;
        }
        if (delta.error.code != DavErrorCode::TokenInvalid) {
            result.error = delta.error;
            return result;
        }
        // The token expired: read everything again.
    }
    auto info = client.readBook(book);
    if (!info.ok()) {
        result.error = info.error;
        return result;
    }
    if (!info.value.syncToken.isEmpty()) {
        auto all = client.syncCollection(book, QString());
        if (!all.ok()) {
            result.error = all.error;
            return result;
        }
        for (const CardRef &ref : all.value.changed)
            result.value.refs.push_back({text(ref.href), text(ref.etag)});
        result.value.token = text(all.value.token);
        result.value.outside = all.value.outside;
        return result;
    }
    auto listed = client.listCards(book);
    if (!listed.ok()) {
        result.error = listed.error;
        return result;
    }
    for (const CardRef &ref : listed.value.cards)
        result.value.refs.push_back({text(ref.href), text(ref.etag)});
    result.value.outside = listed.value.outside;
    return result;
}

DavResult<std::vector<ServerCard>> fetchView(DavClient &client, const QUrl &book,
                                             const std::vector<std::string> &wanted,
                                             const std::vector<ServerRef> &refs)
{
    DavResult<std::vector<ServerCard>> result;
    QStringList hrefs;
    for (const std::string &href : wanted)
        hrefs.append(QString::fromStdString(href));
    auto fetched = client.fetchCards(book, hrefs);
    if (!fetched.ok()) {
        result.error = fetched.error;
        return result;
    }
    std::unordered_map<std::string, const Card *> byHref;
    for (const Card &card : fetched.value)
        byHref.emplace(text(card.href), &card);
    std::set<std::string> asked(wanted.begin(), wanted.end());
    for (const ServerRef &ref : refs) {
        ServerCard card{ref.href, ref.etag, std::nullopt, false};
        if (asked.count(ref.href)) {
            const auto it = byHref.find(ref.href);
            if (it == byHref.end())
                continue; // gone between the listing and the fetch
            if (!it->second->etag.isEmpty())
                card.etag = text(it->second->etag);
            const QByteArray &data = it->second->data;
            vcard::ParseResult parsed = vcard::parse(byteView(data));
            if (!it->second->tooLarge && parsed.error == vcard::ParseError::None &&
                parsed.cards.size() == 1 && parsed.cards[0].card)
                card.card = std::move(*parsed.cards[0].card);
            else
                card.unreadable = true; // skipped and counted; a known card keeps its entry
        }
        result.value.push_back(std::move(card));
    }
    return result;
}

// The listed cards by href, with their ETags.
DavResult<std::unordered_map<std::string, QString>> listed(DavClient &client, const QUrl &book)
{
    DavResult<std::unordered_map<std::string, QString>> result;
    auto cards = client.listCards(book);
    result.error = cards.error;
    for (const CardRef &ref : cards.value.cards)
        result.value.emplace(text(ref.href), ref.etag);
    return result;
}

// A server may answer a PUT as done and keep nothing: each card written must
// be listed afterwards. One that is not is put once more; if it is still not
// there, its record goes, so that its entry stays and goes up again next time
// rather than being removed as gone. The pushes lost.
DavResult<std::vector<const PushAction *>>
checkWritten(DavClient &client, const QUrl &book,
             const std::vector<std::pair<const PushAction *, QString>> &written, SyncState &state)
{
    DavResult<std::vector<const PushAction *>> result;
    auto present = listed(client, book);
    if (!present.ok()) {
        result.error = present.error;
        return result;
    }
    std::vector<const PushAction *> missing;
    for (const auto &[push, etag] : written)
        if (!present.value.count(push->href))
            missing.push_back(push);
    if (missing.empty())
        return result;
    for (const PushAction *push : missing) {
        auto again = client.putCard(book, QString::fromStdString(push->href),
                                    QByteArray::fromStdString(push->vcard), QString());
        if (!again.ok())
            continue;
        for (SyncRecord &r : state.records)
            if (r.href == push->href)
                r.etag = text(again.value);
    }
    present = listed(client, book);
    if (!present.ok()) {
        result.error = present.error;
        return result;
    }
    for (const PushAction *push : missing) {
        if (present.value.count(push->href))
            continue;
        result.value.push_back(push);
        std::erase_if(state.records, [&](const SyncRecord &r) { return r.href == push->href; });
    }
    return result;
}

// The token read before the pushes lies before Gladwick's own writes, and a
// server may leave out of later reports what was made and removed after it:
// a card deleted elsewhere would never be told. After the pushes, a token that
// covers them is taken, but only when all that changed since is Gladwick's own
// doing; else the old token stays and the next sync reads those changes.
std::optional<std::string> tokenAfterPushes(DavClient &client, const QUrl &book, const SyncState &state,
                                            const std::set<std::string> &putHere,
                                            const std::set<std::string> &deletedHere)
{
    auto delta = client.syncCollection(book, QString::fromStdString(state.syncToken));
    if (!delta.ok() || delta.value.token.isEmpty())
        return std::nullopt;
    std::unordered_map<std::string, std::string> etags;
    for (const SyncRecord &r : state.records)
        etags.emplace(r.href, r.etag);
    for (const CardRef &changed : delta.value.changed) {
        const std::string href = text(changed.href);
        if (!putHere.count(href))
            return std::nullopt;
        const auto it = etags.find(href);
        // A card put here and changed again since, or one whose ETag is not known.
        if (it != etags.end() && (it->second.empty() || it->second != text(changed.etag)))
            return std::nullopt;
    }
    for (const QString &gone : delta.value.removed)
        if (!deletedHere.count(text(gone)))
            return std::nullopt;
    return text(delta.value.token);
}

void addCounts(SyncCounts &total, const SyncCounts &round)
{
    total.pulledNew += round.pulledNew;
    total.pulledChanged += round.pulledChanged;
    total.removedHere += round.removedHere;
    // Skips are the same cards each round: the last round's figures count.
    total.unreadable = round.unreadable;
    total.leftOutFull = round.leftOutFull;
    total.undatedEntries = round.undatedEntries;
}

} // namespace

SyncOutcome runSync(DavClient &client, const QUrl &book, const BirthdayList &list, const SyncState &given,
                    const SyncRunOptions &options)
{
    SyncOutcome outcome;
    SyncState state = given;
    const std::string bookText = text(book.toString(QUrl::FullyEncoded));
    if (state.book != bookText) {
        // Another book: nothing of the old state speaks for its cards.
        state = SyncState{};
        state.book = bookText;
    }
    // Records of older versions keep hrefs as the server spelled them: in the
    // form compared now. One outside the book (a hostile server's) speaks for
    // no card: its entry is a new one here.
    for (std::vector<SyncRecord> *records : {&state.records, &state.deletions}) {
        std::erase_if(*records, [&](SyncRecord &r) {
            const QString member = DavClient::memberHref(book, QString::fromStdString(r.href));
            r.href = text(member);
            return member.isEmpty();
        });
    }
    BirthdayList current = list;
    EntryOrigins origins = identityOrigins(list);

    // However slowly a server answers, the sync ends: its own deadline grows
    // with the requests it needs.
    QElapsedTimer clock;
    clock.start();
    qint64 budget = options.deadlineMs;
    const auto allow = [&](std::size_t requests) {
        budget += static_cast<qint64>(requests) * options.deadlineMsPerRequest;
        client.setDeadline(QDeadlineTimer(std::max<qint64>(budget - clock.elapsed(), 0)));
    };
    allow(0);

    PlanInputs inputs;
    inputs.today = options.today;
    inputs.bookPath = text(DavClient::bookPath(book));
    inputs.newUid = options.newUid ? options.newUid
                                   : [] { return text(QUuid::createUuid().toString(QUuid::WithoutBraces)); };
    inputs.photoOf = options.photoOf;

    for (int round = 0; round < maxRounds; ++round) {
        auto server = readServer(client, book, state);
        if (!server.ok()) {
            outcome.error = server.error;
            break;
        }
        const std::vector<std::string> wanted = cardsToFetch(current, state, server.value.refs);
        allow(wanted.size() / 100 + 1);
        auto view = fetchView(client, book, wanted, server.value.refs);
        if (!view.ok()) {
            outcome.error = view.error;
            break;
        }
        SyncPlan plan = planSync(current, state, view.value, inputs);
        // Every round: what a server reports after a 412 is no more to be trusted than before.
        if (plan.isMassRemoval() && !options.allowMassRemoval) {
            outcome.status = SyncOutcome::Status::NeedsConfirmation;
            outcome.removals = plan.removals();
            return outcome;
        }

        // The pull is complete: from here on the outcome is applied whatever the pushes do.
        outcome.status = SyncOutcome::Status::Done;
        outcome.outside = server.value.outside;
        allow(plan.pushes.size());
        SyncState next = plan.state;
        next.syncToken = server.value.token;
        int repull = 0;
        std::vector<std::pair<const PushAction *, QString>> written; // cards put, with their ETags
        std::set<std::string> putHere, deletedHere;
        for (const PushAction &push : plan.pushes) {
            DavError failure;
            QString etag;
            const QString href = QString::fromStdString(push.href);
            const QString ifMatch = QString::fromStdString(push.ifMatch);
            if (push.kind == PushKind::Delete) {
                failure = client.deleteCard(book, href, ifMatch).error;
            } else {
                const QByteArray body = QByteArray::fromStdString(push.vcard);
                auto put = client.putCard(book, href, body, ifMatch);
                failure = put.error;
                etag = put.value;
            }
            if (!failure) {
                applyPush(next, push, text(etag));
                (push.kind == PushKind::Delete ? deletedHere : putHere).insert(push.href);
                if (push.kind == PushKind::Create || push.kind == PushKind::Update)
                    written.emplace_back(&push, etag);
                switch (push.kind) {
                case PushKind::Create:
                    ++outcome.pushedNew;
                    break;
                case PushKind::Update:
                    ++outcome.pushedChanged;
                    break;
                case PushKind::StripBirthday:
                case PushKind::Delete:
                    ++outcome.removedOnServer;
                    break;
                }
                continue;
            }
            if (failure.code == DavErrorCode::PreconditionFailed && push.kind != PushKind::Create) {
                ++repull; // changed meanwhile: pulled and merged again next round
                continue;
            }
            if (failure.code == DavErrorCode::Rejected || failure.code == DavErrorCode::PreconditionFailed) {
                ++outcome.rejected;
                continue;
            }
            outcome.error = failure; // unreachable, time-out, …: the rest goes next time
            break;
        }
        if (!outcome.error && !written.empty()) {
            allow(written.size() + 2);
            const auto lost = checkWritten(client, book, written, next);
            if (!lost.ok())
                outcome.error = lost.error;
            for (const PushAction *push : lost.value)
                --(push->kind == PushKind::Create ? outcome.pushedNew : outcome.pushedChanged);
            outcome.notPushed += static_cast<int>(lost.value.size());
        }
        if (!outcome.error && !next.syncToken.empty() && (!putHere.empty() || !deletedHere.empty())) {
            allow(1);
            if (auto token = tokenAfterPushes(client, book, next, putHere, deletedHere))
                next.syncToken = std::move(*token);
        }
        // The last round's 412s are pushes that did not happen.
        if (repull > 0 && round == maxRounds - 1)
            outcome.notPushed += repull;
        current = plan.list;
        EntryOrigins through;
        for (const std::optional<int> &o : plan.origins)
            through.push_back(o ? origins[static_cast<std::size_t>(*o)] : std::nullopt);
        origins = std::move(through);
        state = next;
        addCounts(outcome.counts, plan.counts);
        outcome.conflicts.insert(outcome.conflicts.end(), plan.conflicts.begin(), plan.conflicts.end());
        if (outcome.error || repull == 0)
            break;
    }
    if (outcome.status == SyncOutcome::Status::Done) {
        outcome.list = current;
        outcome.origins = origins;
        outcome.state = state;
        outcome.listChanged = !(current == list);
    }
    return outcome;
}

SyncOutcome syncProfile(DavClient &client, const QUrl &book, const ProfileFiles &files,
                        const SyncRunOptions &options, const std::string &when)
{
    const auto list = loadList(files.list);
    if (!list) {
        SyncOutcome failed;
        failed.error = {DavErrorCode::LocalFile, 0, QStringLiteral("the birthday list cannot be read")};
        return failed;
    }
    const LoadedSyncState state = loadSyncState(files.state);
    if (state.unreadable()) {
        // Taken for absent, it would make this a first sync that forgets the
        // deletions it holds: the sync stops, the file stays, a copy beside it.
        keepUnreadableState(files.state);
        SyncOutcome failed;
        failed.error = {DavErrorCode::StateUnreadable, 0, QStringLiteral("the sync state cannot be read")};
        return failed;
    }
    SyncOutcome outcome = runSync(client, book, *list, state.state, options);
    if (outcome.status != SyncOutcome::Status::Done)
        return outcome;
    // Reminder, a hand edit or another sync may have written the file while
    // this one ran: their changes are merged in, not written over.
    const auto onDisk = loadList(files.list);
    if (!onDisk) {
        // The server already has our pushes; the state is kept as it was so
        // the next sync pairs and merges again rather than losing anything.
        outcome.status = SyncOutcome::Status::Failed;
        outcome.error = {DavErrorCode::LocalFile, 0, QStringLiteral("the birthday list cannot be read")};
        return outcome;
    }
    bool leftOut = false;
    if (!(*onDisk == *list)) {
        ListMerge merge = mergeListsByField(*list, *onDisk, outcome.list, outcome.origins);
        outcome.list = std::move(merge.list);
        outcome.origins.clear();
        leftOut = !merge.leftOut.empty();
        // A field the sync changed that was changed on disk too keeps the sync's text.
        for (FieldConflict &c : merge.conflicts)
            outcome.conflicts.push_back(std::move(c));
    }
    outcome.listChanged = !(outcome.list == *onDisk);
    if (outcome.listChanged) {
        // As before any change of the list: the day's copy, and one more when
        // birthdays go or the file holds people who do not fit.
        const LocalTime now = localTimeNow();
        makeBackup(files.list, BackupKind::Daily, now);
        if (outcome.counts.removedHere > 0 || leftOut)
            makeBackup(files.list, BackupKind::BeforeChange, now);
    }
    if (outcome.listChanged && !saveList(files.list, outcome.list)) {
        outcome.status = SyncOutcome::Status::Failed;
        outcome.error = {DavErrorCode::LocalFile, 0, QStringLiteral("the birthday list cannot be written")};
        return outcome;
    }
    if (!saveSyncState(files.state, outcome.state) && !outcome.error)
        outcome.error = {DavErrorCode::LocalFile, 0, QStringLiteral("the sync state cannot be written")};
    if (!appendConflicts(files.conflicts, outcome.conflicts, when) && !outcome.error)
        outcome.error = {DavErrorCode::LocalFile, 0, QStringLiteral("the conflicts file cannot be written")};
    return outcome;
}

QString summary(const SyncOutcome &o)
{
    QString line =
        QStringLiteral("pulled %1 new, %2 changed; pushed %3 new, %4 changed; removed %5 here, %6 on "
                       "the server; %7 conflicts")
            .arg(o.counts.pulledNew)
            .arg(o.counts.pulledChanged)
            .arg(o.pushedNew)
            .arg(o.pushedChanged)
            .arg(o.counts.removedHere)
            .arg(o.removedOnServer)
            .arg(o.conflicts.size());
    if (o.skipped() > 0)
        line += QStringLiteral("; %1 cards skipped").arg(o.skipped());
    if (o.notPushed > 0)
        line += QStringLiteral("; %1 changes not taken by the server").arg(o.notPushed);
    if (o.counts.leftOutFull > 0)
        line += QStringLiteral("; %1 left out (the list holds 500)").arg(o.counts.leftOutFull);
    return line;
}

bool appendConflicts(const std::string &path, const std::vector<FieldConflict> &conflicts,
                     const std::string &when)
{
    return gw::appendConflicts(path, conflicts, when, "kept from the server", "Gladwick had");
}

} // namespace gw::sync
