#pragma once
// gladwick.conf: the settings that config.txt has no line for. It lies beside
// config.txt, which keeps its fourteen lines for older versions and Reminder.
// The file is INI (QSettings) and is created only when a setting first changes;
// until then every setting has its default. Each change replaces the whole
// file atomically, so a crash leaves either the old or the new file.

#include "core/profile.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace gw {

class AppConfig {
public:
    explicit AppConfig(QString path) : path_(std::move(path)) {}
    // The profile's gladwick.conf.
    static AppConfig ofProfile(const ProfileLayout &profile);
    const QString &path() const { return path_; }

    // [reminder]
    QDate reminderLastRun() const; // invalid when Reminder never ran with this file
    bool setReminderLastRun(const QDate &day);
    bool belatedReminders() const; // default true
    bool setBelatedReminders(bool on);

    // [sync]
    QString syncUrl() const;
    bool setSyncUrl(const QString &url); // kept without any user name or password in it
    QString syncUser() const;
    bool setSyncUser(const QString &user);
    QString syncBook() const;
    bool setSyncBook(const QString &book);
    bool autoSync() const; // default false
    bool setAutoSync(bool on);

    // Any key as "group/name". A set that changes nothing writes nothing; false
    // when the file could not be written (the old file then stays as it was).
    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool setValue(const QString &key, const QVariant &value);

private:
    bool change(const QString &key, const QVariant &value, const QVariant &fallback);

    QString path_;
};

// A server address as typed, taken apart: the address (http or https, as
// QUrl::fromUserInput reads it) without user information, and the user name
// and password that were in it, which go to their own fields.
struct SyncAddress {
    QString url;
    QString user;
    QString password;
};
SyncAddress splitSyncAddress(const QString &typed);

} // namespace gw
