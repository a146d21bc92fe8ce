#include "sync/synccommand.h"

#include "desktop/appconfig.h"
#include "desktop/userfolders.h"
#include "sync/secretstore.h"
#include "sync/syncrun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace gw::sync {

namespace {

const QString plainHttpKey = QStringLiteral("sync/allowPlainHttp");

int fail(const SyncCommandIo &io, const QString &line)
{
    *io.err << "gladwick: " << line << Qt::endl;
    return 1;
}

// Without a documents folder there is no list to sync: an empty fallback
// keeps the path relative, where no list of this user is.
ProfileLayout profile()
{
    return resolveProfile(std::string());
}

AppConfig config()
{
    return AppConfig::ofProfile(profile());
}

// The secret store first, then the file, then the terminal.
std::optional<QString> findPassword(const SyncCommand &command, const QString &key, const SyncCommandIo &io,
                                    bool *fromStore)
{
    *fromStore = false;
    if (command.passwordOnStdin && io.readStdin) {
        const QString password = io.readStdin();
        if (password.isEmpty()) {
            fail(io, QStringLiteral("no password"));
            return std::nullopt;
        }
        return password;
    }
    SecretStore store;
    const auto stored = store.read(key);
    if (stored.status == SecretStore::Status::Ok && !stored.password.isEmpty()) {
        *fromStore = true;
        return stored.password;
    }
    if (!command.passwordFile.isEmpty()) {
        QString error;
        auto password = readPasswordFile(command.passwordFile, &error);
        if (!password)
            fail(io, error);
        return password;
    }
    if (io.askPassword) {
        const QString password = io.askPassword(QStringLiteral("Password: "));
        if (!password.isEmpty())
            return password;
    }
    fail(io,
         QStringLiteral("no password: none in the secret store, no --password-file, no terminal to ask on"));
    return std::nullopt;
}

int setup(const SyncCommand &command, const SyncCommandIo &io)
{
    const QUrl server = QUrl::fromUserInput(command.url);
    if (!server.isValid() || server.host().isEmpty())
        return fail(io, QStringLiteral("not a server address: %1").arg(command.url));
    const QString key = SecretStore::keyFor(server.toString(), command.user);
    bool fromStore = false;
    const auto password = findPassword(command, key, io, &fromStore);
    if (!password)
        return 1;
    AppConfig settings = config();
    DavClient client({server, command.user, *password, settings.value(plainHttpKey, false).toBool()});
    auto books = client.discoverBooks();
    if (!books.ok())
        return fail(io, QStringLiteral("finding address books failed: %1").arg(describe(books.error)));
    AddressBook book;
    if (books.value.isEmpty()) {
        const auto home = client.addressBookHome();
        if (!home.ok())
            return fail(io, QStringLiteral("finding address books failed: %1").arg(describe(home.error)));
        const auto made =
            client.createBook(home.value, QStringLiteral("birthdays"), QStringLiteral("Birthdays"));
        if (!made.ok())
            return fail(io, QStringLiteral("making the address book failed: %1").arg(describe(made.error)));
        book = made.value;
    } else {
        book = books.value.first();
    }
    QDir().mkpath(pathText(profile().settingsFolder()));
    if (!settings.setSyncUrl(server.toString()) || !settings.setSyncUser(command.user) ||
        !settings.setSyncBook(book.url.toString()))
        return fail(io, QStringLiteral("the settings cannot be written"));
    if (!fromStore) {
        SecretStore store;
        if (store.write(key, *password) != SecretStore::Status::Ok)
            *io.out << "The desktop has no secret store: the password is not kept." << Qt::endl;
    }
    const QString name = book.displayName.isEmpty() ? book.url.toString() : book.displayName;
    *io.out << "Address book: " << name << " (" << book.url.toString() << ")" << Qt::endl;
    return 0;
}

int discover(const SyncCommand &command, const SyncCommandIo &io)
{
    const QUrl server = QUrl::fromUserInput(command.url);
    bool fromStore = false;
    const auto password =
        findPassword(command, SecretStore::keyFor(server.toString(), command.user), io, &fromStore);
    if (!password)
        return 1;
    DavClient client({server, command.user, *password, command.allowPlainHttp});
    const auto books = client.discoverBooks();
    if (!books.ok()) {
        // The window shows its own words for the kind of failure.
        *io.err << "error\t" << static_cast<int>(books.error.code) << '\t' << describe(books.error)
                << Qt::endl;
        return 1;
    }
    for (const AddressBook &book : books.value)
        *io.out << book.url.toString() << '\t' << book.displayName << Qt::endl;
    return 0;
}

int storePassword(const SyncCommand &command, const SyncCommandIo &io)
{
    const QString password = io.readStdin ? io.readStdin() : QString();
    if (password.isEmpty())
        return fail(io, QStringLiteral("no password"));
    SecretStore store;
    const auto status =
        store.write(SecretStore::keyFor(QUrl::fromUserInput(command.url).toString(), command.user), password);
    if (status == SecretStore::Status::Ok)
        return 0;
    if (status == SecretStore::Status::Unavailable)
        return noSecretStoreExit;
    return fail(io, QStringLiteral("the secret store refused the password"));
}

int syncOnce(const SyncCommand &command, const SyncCommandIo &io)
{
    AppConfig settings = config();
    const QString url = settings.syncUrl();
    const QString user = settings.syncUser();
    const QUrl book(settings.syncBook());
    if (url.isEmpty() || user.isEmpty() || !book.isValid() || book.isEmpty())
        return fail(io, QStringLiteral("no address book is set up: run gladwick --sync --setup URL USER"));
    bool fromStore = false;
    const auto password = findPassword(command, SecretStore::keyFor(url, user), io, &fromStore);
    if (!password)
        return 1;
    DavClient client({QUrl(url), user, *password, settings.value(plainHttpKey, false).toBool()});

    ProfileFiles files;
    const ProfileLayout layout = profile();
    files.list = layout.listFile();
    files.state = layout.settingsFolder() + "/" + std::string(syncStateFileName);
    files.conflicts = files.list.substr(0, files.list.rfind('/') + 1) + std::string(conflictsFileName);
    const QDateTime now = QDateTime::currentDateTime();
    SyncRunOptions options;
    options.today = {now.date().day(), now.date().month(), now.date().year()};
    options.allowMassRemoval = command.allowMassRemoval;
    const SyncOutcome outcome = syncProfile(client, book, files, options,
                                            now.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());

    switch (outcome.status) {
    case SyncOutcome::Status::NeedsConfirmation:
        return fail(io,
                    QStringLiteral("this sync would remove %1 birthdays; nothing was changed (run again with "
                                   "--allow-mass-removal to allow it)")
                        .arg(outcome.removals));
    case SyncOutcome::Status::Failed:
        return fail(io, QStringLiteral("sync failed: %1").arg(describe(outcome.error)));
    case SyncOutcome::Status::Done:
        break;
    }
    *io.out << summary(outcome) << Qt::endl;
    if (!outcome.conflicts.empty())
        *io.out << "Both sides changed the same field: the server's values were kept, Gladwick's are in "
                << QString::fromStdString(files.conflicts) << Qt::endl;
    if (outcome.error)
        return fail(io, QStringLiteral("sync stopped part-way, the rest follows next time: %1")
                            .arg(describe(outcome.error)));
    return 0;
}

} // namespace

std::optional<SyncCommand> parseSyncCommand(const QStringList &arguments, QString *error)
{
    SyncCommand command;
    bool sync = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        if (a == QLatin1String("--sync")) {
            sync = true;
        } else if (a == QLatin1String("--setup")) {
            if (i + 2 >= arguments.size()) {
                *error = QStringLiteral("--setup needs a server address and a user name");
                return std::nullopt;
            }
            command.setup = true;
            command.mode = SyncCommand::Mode::Setup;
            command.url = arguments[++i];
            command.user = arguments[++i];
        } else if (a == QLatin1String("--password-file")) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("--password-file needs a file");
                return std::nullopt;
            }
            command.passwordFile = arguments[++i];
        } else if ((a == QLatin1String("--discover") || a == QLatin1String("--store-password")) &&
                   i + 2 < arguments.size()) {
            command.mode = a == QLatin1String("--discover") ? SyncCommand::Mode::Discover
                                                            : SyncCommand::Mode::StorePassword;
            command.url = arguments[++i];
            command.user = arguments[++i];
            sync = true;
        } else if (a == QLatin1String("--report")) {
            command.report = true;
        } else if (a == QLatin1String("--password-stdin")) {
            command.passwordOnStdin = true;
        } else if (a == QLatin1String("--allow-http")) {
            command.allowPlainHttp = true;
        } else if (a == QLatin1String("--allow-mass-removal")) {
            command.allowMassRemoval = true;
        } else {
            *error = QStringLiteral("unknown option: %1").arg(a);
            return std::nullopt;
        }
    }
    if (!sync) {
        *error = QStringLiteral("--setup, --password-file and --allow-mass-removal go with --sync");
        return std::nullopt;
    }
    return command;
}

std::optional<QString> readPasswordFile(const QString &path, QString *error)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = QStringLiteral("the password file cannot be read: %1").arg(path);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > 4096) {
        ::close(fd);
        *error = QStringLiteral("the password file is not a small regular file: %1").arg(path);
        return std::nullopt;
    }
    if (info.st_uid != ::getuid() || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        *error = QStringLiteral("the password file may be read by others (chmod 600 %1)").arg(path);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = QStringLiteral("the password file cannot be read: %1").arg(path);
        return std::nullopt;
    }
    QByteArray bytes = file.readAll();
    const qsizetype end = bytes.indexOf('\n');
    if (end >= 0)
        bytes.truncate(end);
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    if (bytes.isEmpty()) {
        *error = QStringLiteral("the password file is empty: %1").arg(path);
        return std::nullopt;
    }
    return QString::fromUtf8(bytes);
}

QString askPasswordOnTerminal(const QString &prompt)
{
    const int fd = ::open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    termios old{};
    const bool haveTerminal = ::tcgetattr(fd, &old) == 0;
    if (!haveTerminal) {
        ::close(fd);
        return {};
    }
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    const QByteArray text = prompt.toUtf8();
    [[maybe_unused]] const auto written = ::write(fd, text.constData(), static_cast<size_t>(text.size()));
    ::tcsetattr(fd, TCSAFLUSH, &quiet);
    QByteArray line;
    char c = 0;
    while (::read(fd, &c, 1) == 1 && c != '\n' && line.size() < 4096)
        line.append(c);
    ::tcsetattr(fd, TCSAFLUSH, &old);
    [[maybe_unused]] const auto newline = ::write(fd, "\n", 1);
    ::close(fd);
    return QString::fromUtf8(line);
}

int runSyncCommand(const SyncCommand &command, const SyncCommandIo &io)
{
    switch (command.mode) {
    case SyncCommand::Mode::Setup:
        return setup(command, io);
    case SyncCommand::Mode::Discover:
        return discover(command, io);
    case SyncCommand::Mode::StorePassword:
        return storePassword(command, io);
    case SyncCommand::Mode::Sync:
        break;
    }
    return syncOnce(command, io);
}

} // namespace gw::sync
