#include "desktop/appconfig.h"

#include "core/files.h"
#include "desktop/userfolders.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace gw {

namespace {

const QString lastRunKey = QStringLiteral("reminder/lastRun");
const QString belatedKey = QStringLiteral("reminder/belated");
const QString urlKey = QStringLiteral("sync/url");
const QString userKey = QStringLiteral("sync/user");
const QString bookKey = QStringLiteral("sync/book");
const QString autoKey = QStringLiteral("sync/auto");

} // namespace

AppConfig AppConfig::ofProfile(const ProfileLayout &profile)
{
    return AppConfig(pathText(profile.appConfigFile()));
}

QVariant AppConfig::value(const QString &key, const QVariant &fallback) const
{
    if (!QFile::exists(path_))
        return fallback;
    const QSettings file(path_, QSettings::IniFormat);
    return file.value(key, fallback);
}

bool AppConfig::setValue(const QString &key, const QVariant &value)
{
    return change(key, value, QVariant());
}

bool AppConfig::change(const QString &key, const QVariant &value, const QVariant &fallback)
{
    // INI keeps text: compare as text, so "true" read back equals true set.
    if (this->value(key, fallback).toString() == value.toString())
        return true;
    // QSettings writes its INI text into a scratch copy; the real file is then
    // replaced in one step.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    const QString draft = scratch.filePath(QStringLiteral("draft.conf"));
    {
        QSettings copy(draft, QSettings::IniFormat);
        if (QFile::exists(path_)) {
            const QSettings current(path_, QSettings::IniFormat);
            for (const QString &k : current.allKeys())
                copy.setValue(k, current.value(k));
        }
        copy.setValue(key, value);
        copy.sync();
        if (copy.status() != QSettings::NoError)
            return false;
    }
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = written.readAll();
    return writeFileAtomically(pathBytes(path_), std::string_view(bytes.data(), bytes.size()));
}

QDate AppConfig::reminderLastRun() const
{
    return QDate::fromString(value(lastRunKey).toString(), Qt::ISODate);
}

bool AppConfig::setReminderLastRun(const QDate &day)
{
    return setValue(lastRunKey, day.toString(Qt::ISODate));
}

bool AppConfig::belatedReminders() const
{
    return value(belatedKey, true).toBool();
}

bool AppConfig::setBelatedReminders(bool on)
{
    return change(belatedKey, on, true);
}

QString AppConfig::syncUrl() const
{
    return value(urlKey).toString();
}

bool AppConfig::setSyncUrl(const QString &url)
{
    return setValue(urlKey, url);
}

QString AppConfig::syncUser() const
{
    return value(userKey).toString();
}

bool AppConfig::setSyncUser(const QString &user)
{
    return setValue(userKey, user);
}

QString AppConfig::syncBook() const
{
    return value(bookKey).toString();
}

bool AppConfig::setSyncBook(const QString &book)
{
    return setValue(bookKey, book);
}

bool AppConfig::autoSync() const
{
    return value(autoKey, false).toBool();
}

bool AppConfig::setAutoSync(bool on)
{
    return change(autoKey, on, false);
}

} // namespace gw
