#include "desktop/appconfig.h"

#include "core/files.h"
#include "desktop/textconv.h"
#include "desktop/userfolders.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <optional>

namespace gw {

namespace {

const QString lastRunKey = QStringLiteral("reminder/lastRun");
const QString belatedKey = QStringLiteral("reminder/belated");
const QString urlKey = QStringLiteral("sync/url");
const QString userKey = QStringLiteral("sync/user");
const QString bookKey = QStringLiteral("sync/book");
const QString autoKey = QStringLiteral("sync/auto");

// QSettings opens whatever the path names, so a pipe there would block and a
// device would be read without end. The file is read by the regular-file reader
// and QSettings parses a private copy; anything else reads as no file.
class ConfigCopy {
public:
    explicit ConfigCopy(const QString &path)
    {
        const Loaded<std::string> bytes = readFileBytes(pathBytes(path), textFileLimit);
        if (!bytes)
            return;
        scratch_.emplace();
        if (!scratch_->isValid())
            return;
        QFile copy(scratch_->filePath(QStringLiteral("read.conf")));
        if (!copy.open(QIODevice::WriteOnly) ||
            copy.write(bytes->data(), qint64(bytes->size())) != qint64(bytes->size()))
            return;
        copy.close();
        settings_.emplace(copy.fileName(), QSettings::IniFormat);
    }
    // Nothing when the file is absent, unreadable or no regular file.
    const QSettings *settings() const { return settings_ ? &*settings_ : nullptr; }

private:
    std::optional<QTemporaryDir> scratch_;
    std::optional<QSettings> settings_;
};

} // namespace

AppConfig AppConfig::ofProfile(const ProfileLayout &profile)
{
    return AppConfig(pathText(profile.appConfigFile()));
}

QVariant AppConfig::value(const QString &key, const QVariant &fallback) const
{
    const ConfigCopy file(path_);
    if (!file.settings())
        return fallback;
    return file.settings()->value(key, fallback);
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
        const ConfigCopy current(path_);
        if (const QSettings *read = current.settings()) {
            for (const QString &k : read->allKeys())
                copy.setValue(k, read->value(k));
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
    return writeFileAtomically(pathBytes(path_), byteView(bytes));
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
    QUrl address(url);
    if (address.userInfo().isEmpty())
        return setValue(urlKey, url);
    address.setUserInfo(QString());
    return setValue(urlKey, address.toString());
}

SyncAddress splitSyncAddress(const QString &typed)
{
    QUrl url = QUrl::fromUserInput(typed.trimmed());
    SyncAddress parts{QString(), url.userName(), url.password()};
    url.setUserInfo(QString());
    parts.url = url.toString();
    return parts;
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
