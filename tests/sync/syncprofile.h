#pragma once
// One profile (one computer: its list, sync state and conflicts file in a
// temporary folder) that syncs with an address book, and what the running
// Gladwick tells the sync state as the user edits. For the sync tests and the
// sync benchmark.

#include "sync/syncrun.h"

#include <QTemporaryDir>
#include <QUrl>

#include <functional>

class SyncProfile {
public:
    SyncProfile(const QUrl &server, const QUrl &book, const QString &user, const QString &password);

    gw::sync::ProfileFiles files() const;
    gw::BirthdayList list() const;
    bool setList(const gw::BirthdayList &list) const;
    gw::sync::SyncState state() const;
    bool setState(const gw::sync::SyncState &state) const;
    QByteArray conflicts() const;

    // An edit, a deletion and delete-all as the user makes them in Gladwick.
    bool edit(int index, const gw::BirthdayEntry &after) const;
    bool remove(int index) const;
    bool removeAll() const;

    struct SyncOptions {
        bool allowMassRemoval = false;
        QString password; // empty: the profile's own
        std::function<void(const QByteArray &, const QUrl &)> beforeSend;
        int timeoutMs = 0; // 0: the client's own
    };
    gw::sync::SyncOutcome sync(const SyncOptions &options) const;
    gw::sync::SyncOutcome sync() const { return sync(SyncOptions{}); }

private:
    QTemporaryDir dir_;
    QUrl server_;
    QUrl book_;
    QString user_;
    QString password_;
};

// `count` people with every contact field filled, names "Person 000", …
gw::BirthdayList manyPeople(int count);

// The date every sync of a test or a benchmark takes as today.
inline constexpr gw::CalendarDate syncToday{24, 12, 2026};
