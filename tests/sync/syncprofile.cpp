#include "syncprofile.h"

#include <QFile>

using namespace gw;
using namespace gw::sync;

SyncProfile::SyncProfile(const QUrl &server, const QUrl &book, const QString &user, const QString &password)
    : server_(server), book_(book), user_(user), password_(password)
{
    saveList(files().list, {});
}

ProfileFiles SyncProfile::files() const
{
    const std::string base = dir_.path().toStdString() + '/';
    return {base + "list.txt", base + "sync-state.txt", base + "conflicts.txt"};
}

BirthdayList SyncProfile::list() const
{
    const auto loaded = loadList(files().list);
    return loaded ? *loaded : BirthdayList{};
}

bool SyncProfile::setList(const BirthdayList &list) const
{
    return saveList(files().list, list);
}

SyncState SyncProfile::state() const
{
    return loadSyncState(files().state).state;
}

bool SyncProfile::setState(const SyncState &state) const
{
    return saveSyncState(files().state, state);
}

QByteArray SyncProfile::conflicts() const
{
    QFile file(QString::fromStdString(files().conflicts));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool SyncProfile::edit(int index, const BirthdayEntry &after) const
{
    BirthdayList l = list();
    SyncState s = state();
    recordEdit(s, l, index, after);
    replaceEntry(l, index, after);
    return setList(l) && setState(s);
}

bool SyncProfile::remove(int index) const
{
    BirthdayList l = list();
    SyncState s = state();
    recordDeletion(s, l, index);
    deleteEntry(l, index);
    return setList(l) && setState(s);
}

bool SyncProfile::removeAll() const
{
    BirthdayList l = list();
    SyncState s = state();
    recordDeleteAll(s, l);
    clearList(l);
    return setList(l) && setState(s);
}

SyncOutcome SyncProfile::sync(const SyncOptions &options) const
{
    DavClient client({server_, user_, options.password.isEmpty() ? password_ : options.password, false});
    client.setBeforeSend(options.beforeSend);
    if (options.timeoutMs > 0)
        client.setTimeout(options.timeoutMs);
    SyncRunOptions run;
    run.today = syncToday;
    run.allowMassRemoval = options.allowMassRemoval;
    return syncProfile(client, book_, files(), run, "2026-12-24 10:00");
}

BirthdayList manyPeople(int count)
{
    BirthdayList list;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        BirthdayEntry e;
        e.name = "Person " + std::string(n.size() < 3 ? 3 - n.size() : 0, '0') + n;
        e.birthDay = std::to_string(i % 28 + 1);
        e.birthMonth = std::to_string(i % 12 + 1);
        e.birthYear = std::to_string(1940 + i % 70);
        e.remindOn = "1";
        e.remindArmed = "1";
        e.contactField1 = "+49 30 " + n;
        e.contactField2 = "person" + n + "@example.org";
        e.contactLine1 = "Hauptstraße " + n;
        e.contactLine2 = "10115 Berlin";
        e.contactLine3 = "Germany";
        e.facebookLink = "https://www.facebook.com/person" + n;
        e.twitterLink = "https://twitter.com/person" + n;
        e.giftIdeas = "Tea, book " + n;
        list.entries.push_back(std::move(e));
    }
    return list;
}
