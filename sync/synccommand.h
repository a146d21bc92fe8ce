#pragma once
// The address-book sync from the command line: `--sync` runs one sync with the
// saved settings, `--sync --setup URL USER` stores server and user and picks
// (or makes) the address book. No window: for a timer or a script.

#include <QString>
#include <QStringList>

#include <functional>

class QTextStream;

namespace gw::sync {

struct SyncCommand {
    // The window's own requests (not options of the gladwick command): list the
    // books, or keep the password in the secret store; the password comes on stdin.
    enum class Mode { Sync, Setup, Discover, StorePassword };
    Mode mode = Mode::Sync;
    bool passwordOnStdin = false;
    bool report = false; // one tab-separated line on stdout for the window (see synccommand.cpp)
    bool setup = false;
    QString url;  // with setup
    QString user; // with setup
    QString passwordFile;
    bool allowMassRemoval = false;
    bool allowPlainHttp = false;
};

// Nothing when the arguments (after the program's name) are not a sync
// command; error then says why, for one line on stderr.
std::optional<SyncCommand> parseSyncCommand(const QStringList &arguments, QString *error);

struct SyncCommandIo {
    QTextStream *out = nullptr;
    QTextStream *err = nullptr;
    // Asks on the terminal; empty result when there is no terminal.
    std::function<QString(const QString &prompt)> askPassword;
    // The first line of standard input (for passwordOnStdin).
    std::function<QString()> readStdin;
};

// Exit code of StorePassword when the desktop has no secret store.
inline constexpr int noSecretStoreExit = 2;

// 0 when done; 1 with one line on err on any failure.
int runSyncCommand(const SyncCommand &command, const SyncCommandIo &io);

// The password from a file the user made: only its owner may read it, and it
// is read, never written. Nothing (and error set) otherwise.
std::optional<QString> readPasswordFile(const QString &path, QString *error);

// Asks on the controlling terminal with echo off; empty without a terminal.
QString askPasswordOnTerminal(const QString &prompt);

} // namespace gw::sync
