#include "sync/synccommand.h"

#include "core/syncfaults.h"
#include "desktop/appconfig.h"
#include "desktop/userfolders.h"
#include "sync/secretstore.h"
#include "sync/syncrun.h"
#include "sync/syncstate.h"

#include <QCoreApplication>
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
constexpr int lockWaitMs = 30000; // for a sync of the same profile to end

// The fault numbers pass to Gladwick in the report: one list of them.
static_assert(int(DavErrorCode::Unreachable) == int(SyncFault::Unreachable));
static_assert(int(DavErrorCode::Unauthorized) == int(SyncFault::Unauthorized));
static_assert(int(DavErrorCode::HttpStatus) == int(SyncFault::HttpStatus));
static_assert(int(DavErrorCode::LocalFile) == int(SyncFault::LocalFile));
static_assert(int(DavErrorCode::OtherOrigin) == int(SyncFault::OtherOrigin));
static_assert(int(DavErrorCode::TooSlow) == int(SyncFault::TooSlow));
static_assert(int(DavErrorCode::NoBookHere) == int(SyncFault::NoBookHere));
static_assert(int(DavErrorCode::StateUnreadable) == int(SyncFault::StateUnreadable));

// The detail Gladwick's line carries: the other server for a refused redirect
// (its words name it), else the fault in English.
QString reportDetail(const DavError &error)
{
    return error.code == DavErrorCode::OtherOrigin ? error.detail : describe(error);
}

// Set-up: nothing at the address the user gave is said as such.
DavError atSetup(DavError error)
{
    if (error.code == DavErrorCode::NotFound)
        error.code = DavErrorCode::NoBookHere;
    return error;
}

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

// The language the user chose in Gladwick (the program sits in the data folder).
LanguageTable userLanguage()
{
    return chosenLanguage(profile().settingsFile(),
                          DataLayout{pathBytes(QCoreApplication::applicationDirPath())});
}

struct Context {
    const SyncCommand &command;
    const SyncCommandIo &io;
    LanguageTable language;

    QString text(Text t) const { return QString::fromStdString(language.text(t)); }
    // The fault in the user's words, naming the server; the English detail
    // only for what has no words of its own.
    QString fault(const DavError &error, const QString &server) const
    {
        const std::string words =
            describeSyncFault(language, static_cast<int>(error.code), serverShown(server.toStdString()),
                              error.httpStatus, reportDetail(error).toStdString());
        return words.empty() ? describe(error) : QString::fromStdString(words);
    }
    // One line on stderr; for Gladwick also its report line, so that it
    // never waits for a report that does not come; for the window's discovery
    // the line it reads.
    // Gladwick's lines carry the fault's number, its English detail and the HTTP status.
    int failed(int kind, const QString &words, const QString &detail, int httpStatus) const
    {
        if (command.mode == SyncCommand::Mode::Discover) {
            // The window's request: its own words for the kind.
            *io.err << "error\t" << kind << '\t' << detail << '\t' << httpStatus << Qt::endl;
            return 1;
        }
        if (command.report)
            *io.out << "failed\t" << kind << '\t' << detail << '\t' << httpStatus << Qt::endl;
        return fail(io, words);
    }
    int failed(SyncFault kind, const QString &line) const
    {
        return failed(static_cast<int>(kind), line, line, 0);
    }
    int failed(const DavError &error, const QString &server) const
    {
        return failed(static_cast<int>(error.code), fault(error, server), reportDetail(error),
                      error.httpStatus);
    }
    // A person at a terminal: never for the window's own runs.
    bool mayAsk() const
    {
        return io.askPassword && !command.report &&
               (command.mode == SyncCommand::Mode::Sync || command.mode == SyncCommand::Mode::Setup);
    }
};

struct Password {
    enum class From { Stdin, Store, File, Terminal };
    QString text;
    From from = From::Stdin;
};

// The secret store first, then the file, then the terminal.
std::optional<Password> findPassword(const Context &c, const QString &key)
{
    if (c.command.passwordOnStdin && c.io.readStdin) {
        const QString password = c.io.readStdin();
        if (password.isEmpty()) {
            c.failed(SyncFault::NoPassword, QStringLiteral("no password"));
            return std::nullopt;
        }
        return Password{password, Password::From::Stdin};
    }
    SecretStore store;
    const auto stored = store.read(key);
    if (stored.status == SecretStore::Status::Ok && !stored.password.isEmpty())
        return Password{stored.password, Password::From::Store};
    if (!c.command.passwordFile.isEmpty()) {
        QString error;
        auto password = readPasswordFile(c.command.passwordFile, &error);
        if (!password) {
            c.failed(SyncFault::None, error);
            return std::nullopt;
        }
        return Password{*password, Password::From::File};
    }
    if (c.mayAsk()) {
        const QString password = c.io.askPassword(c.text(Text::SyncPasswordLabel) + u' ');
        if (!password.isEmpty())
            return Password{password, Password::From::Terminal};
    }
    c.failed(
        SyncFault::NoPassword,
        QStringLiteral("no password: none in the secret store, no --password-file, no terminal to ask on"));
    return std::nullopt;
}

// Runs attempt (the fault that stopped it, or none) with the password. After
// a 401 it asks once more on the terminal when the password came from the
// secret store or the terminal; a password file's is never asked again. A
// stored password is replaced only by one the server then accepted.
template <typename Attempt>
DavError withPassword(const Context &c, const QString &key, Password &password, Attempt attempt)
{
    DavError error = attempt(password.text);
    const bool askable = password.from == Password::From::Store || password.from == Password::From::Terminal;
    if (error.code != DavErrorCode::Unauthorized || !askable || !c.mayAsk())
        return error;
    const QString again =
        c.io.askPassword(c.text(Text::SyncPasswordRefused) + u'\n' + c.text(Text::SyncPasswordLabel) + u' ');
    if (again.isEmpty())
        return error;
    const bool replaceStored = password.from == Password::From::Store;
    password = {again, Password::From::Terminal};
    error = attempt(password.text);
    if (!error && replaceStored)
        SecretStore().write(key, again);
    return error;
}

int setup(const Context &c)
{
    const SyncCommand &command = c.command;
    const SyncCommandIo &io = c.io;
    const SyncAddress address = splitSyncAddress(command.url);
    const QUrl server(address.url);
    if (!server.isValid() || server.host().isEmpty())
        return fail(io, QStringLiteral("not a server address: %1").arg(address.url));
    // On the command line it is seen by every process: never used, never kept.
    if (!address.password.isEmpty())
        return fail(io,
                    QStringLiteral("the address holds a password: give the address without it (%1); the "
                                   "password comes from the secret store, --password-file or the terminal")
                        .arg(address.url));
    const QString key = SecretStore::keyFor(server.toString(), command.user);
    auto password = findPassword(c, key);
    if (!password)
        return 1;
    AppConfig settings = config();
    DavClient client({server, command.user, QString(), settings.value(plainHttpKey, false).toBool()});
    DavResult<QList<AddressBook>> books;
    const DavError refused = withPassword(c, key, *password, [&](const QString &pw) {
        client.setPassword(pw);
        books = client.discoverBooks();
        return books.error;
    });
    if (refused)
        return c.failed(atSetup(refused), server.toString());
    AddressBook book;
    if (books.value.isEmpty()) {
        const auto home = client.addressBookHome();
        if (!home.ok())
            return c.failed(atSetup(home.error), server.toString());
        const auto made =
            client.createBook(home.value, QStringLiteral("birthdays"), QStringLiteral("Birthdays"));
        if (!made.ok())
            return c.failed(atSetup(made.error), server.toString());
        book = made.value;
    } else {
        book = books.value.first();
    }
    QDir().mkpath(pathText(profile().settingsFolder()));
    if (!settings.setSyncUrl(server.toString()) || !settings.setSyncUser(command.user) ||
        !settings.setSyncBook(book.url.toString()))
        return fail(io, QStringLiteral("the settings cannot be written"));
    if (password->from != Password::From::Store) {
        SecretStore store;
        if (store.write(key, password->text) != SecretStore::Status::Ok)
            *io.out << "The desktop has no secret store: the password is not kept." << Qt::endl;
    }
    const QString name = book.displayName.isEmpty() ? book.url.toString() : book.displayName;
    *io.out << "Address book: " << name << " (" << book.url.toString() << ")" << Qt::endl;
    return 0;
}

// For the window: the books, or "error", the fault's number, its English detail, the HTTP status.
int discover(const Context &c)
{
    const SyncCommand &command = c.command;
    const SyncCommandIo &io = c.io;
    const QUrl server(splitSyncAddress(command.url).url);
    const auto password = findPassword(c, SecretStore::keyFor(server.toString(), command.user));
    if (!password)
        return 1;
    DavClient client({server, command.user, password->text, command.allowPlainHttp});
    const auto books = client.discoverBooks();
    if (!books.ok())
        return c.failed(atSetup(books.error), server.toString());
    for (const AddressBook &book : books.value)
        *io.out << book.url.toString() << '\t' << book.displayName << Qt::endl;
    return 0;
}

int storePassword(const Context &c)
{
    const SyncCommandIo &io = c.io;
    const QString password = io.readStdin ? io.readStdin() : QString();
    if (password.isEmpty())
        return fail(io, QStringLiteral("no password"));
    SecretStore store;
    const auto status =
        store.write(SecretStore::keyFor(splitSyncAddress(c.command.url).url, c.command.user), password);
    if (status == SecretStore::Status::Ok)
        return 0;
    if (status == SecretStore::Status::Unavailable)
        return noSecretStoreExit;
    return fail(io, QStringLiteral("the secret store refused the password"));
}

// The one line Gladwick reads (gladwick/syncwindow.cpp, parseSyncReport).
QString reportLine(const SyncOutcome &o)
{
    switch (o.status) {
    case SyncOutcome::Status::NeedsConfirmation:
        return QStringLiteral("confirm\t%1").arg(o.removals);
    case SyncOutcome::Status::Failed:
        return QStringLiteral("failed\t%1\t%2\t%3")
            .arg(static_cast<int>(o.error.code))
            .arg(reportDetail(o.error))
            .arg(o.error.httpStatus);
    case SyncOutcome::Status::Done:
        break;
    }
    return QStringLiteral("done\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\t%11")
        .arg(o.counts.pulledNew)
        .arg(o.counts.pulledChanged)
        .arg(o.pushedNew)
        .arg(o.pushedChanged)
        .arg(o.counts.removedHere + o.removedOnServer)
        .arg(o.conflicts.size())
        .arg(o.skipped())
        .arg(static_cast<int>(o.error.code))
        .arg(o.error ? reportDetail(o.error) : QString())
        .arg(o.error.httpStatus)
        .arg(o.notPushed);
}

int syncOnce(const Context &c)
{
    const SyncCommand &command = c.command;
    const SyncCommandIo &io = c.io;
    AppConfig settings = config();
    const QString url = settings.syncUrl();
    const QString user = settings.syncUser();
    const QUrl book(settings.syncBook());
    if (url.isEmpty() || user.isEmpty() || !book.isValid() || book.isEmpty())
        return c.failed(SyncFault::None,
                        QStringLiteral("no address book is set up: run gladwick --sync --setup URL USER"));
    const QString key = SecretStore::keyFor(url, user);
    auto password = findPassword(c, key);
    if (!password)
        return 1;
    DavClient client({QUrl(url), user, QString(), settings.value(plainHttpKey, false).toBool()});

    ProfileFiles files;
    const ProfileLayout layout = profile();
    files.list = layout.listFile();
    files.state = layout.settingsFolder() + "/" + std::string(syncStateFileName);
    files.conflicts = files.list.substr(0, files.list.rfind('/') + 1) + std::string(conflictsFileName);
    const QDateTime now = QDateTime::currentDateTime();
    SyncRunOptions options;
    options.today = {now.date().day(), now.date().month(), now.date().year()};
    options.allowMassRemoval = command.allowMassRemoval;
    // Two syncs of one profile at once would push a new entry twice and write
    // each other's state over: the second waits, then gives up changing nothing.
    const SyncStateLock lock(files.state, lockWaitMs);
    if (lock.busy())
        return c.failed(SyncFault::Busy, c.text(Text::SyncAnotherRunning));
    SyncOutcome outcome;
    withPassword(c, key, *password, [&](const QString &pw) {
        client.setPassword(pw);
        outcome = syncProfile(client, book, files, options,
                              now.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString());
        return outcome.status == SyncOutcome::Status::Failed ? outcome.error : DavError{};
    });

    if (command.report)
        *io.out << reportLine(outcome) << Qt::endl;
    switch (outcome.status) {
    case SyncOutcome::Status::NeedsConfirmation:
        return fail(io,
                    QStringLiteral("this sync would remove %1 birthdays; nothing was changed (run again with "
                                   "--allow-mass-removal to allow it)")
                        .arg(outcome.removals));
    case SyncOutcome::Status::Failed:
        return fail(io, c.text(Text::SyncFailed).arg(c.fault(outcome.error, url)));
    case SyncOutcome::Status::Done:
        break;
    }
    if (!command.report) {
        *io.out << summary(outcome) << Qt::endl;
        if (!outcome.conflicts.empty())
            *io.out << "Both sides changed the same field: the server's values were kept, Gladwick's are in "
                    << QString::fromStdString(files.conflicts) << Qt::endl;
    }
    if (outcome.error)
        return fail(io, c.text(Text::SyncStoppedPartWay).arg(c.fault(outcome.error, url)));
    // Done, but not whole: the exit code says so.
    if (outcome.notPushed > 0)
        return fail(io, c.text(Text::SyncNotPushed).arg(outcome.notPushed));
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
    // Non-blocking, so that a FIFO without a writer is refused at once, not waited on.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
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
    if (info.st_uid != ::getuid()) {
        ::close(fd);
        *error = QStringLiteral("the password file belongs to someone else: %1").arg(path);
        return std::nullopt;
    }
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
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
    const Context context{command, io, userLanguage()};
    switch (command.mode) {
    case SyncCommand::Mode::Setup:
        return setup(context);
    case SyncCommand::Mode::Discover:
        return discover(context);
    case SyncCommand::Mode::StorePassword:
        return storePassword(context);
    case SyncCommand::Mode::Sync:
        break;
    }
    return syncOnce(context);
}

} // namespace gw::sync
