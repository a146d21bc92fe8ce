#pragma once
// The address-book sync: its settings window and the runs of the
// gladwick-sync program that do the network work. Gladwick itself never loads
// Qt Network or QtKeychain; the password reaches the program on its standard
// input, never on a command line.

#include "core/language.h"
#include "desktop/appconfig.h"

#include <QDialog>
#include <QProcess>

#include <functional>
#include <memory>
#include <string>
#include <utility>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace gw {

// What one run of gladwick-sync reported.
struct SyncReport {
    enum class Kind { Done, Confirm, Failed };
    Kind kind = Kind::Failed;
    int pulledNew = 0;
    int pulledChanged = 0;
    int pushedNew = 0;
    int pushedChanged = 0;
    int removed = 0;
    int conflicts = 0;
    int skipped = 0;
    int errorCode = 0;  // the sync's fault (SyncFault), 0 for none
    QString detail;     // the fault in English, from the program
    int httpStatus = 0; // the server's status with the fault, 0 for none
    int notPushed = 0;  // changes the server did not take
};

SyncReport parseSyncReport(const QByteArray &output, int exitCode);
// The server refused the password, or none is kept: the window asks for it.
bool passwordRefused(const SyncReport &report);
// The report as the program writes it, one line (for a command-line request).
QByteArray formatSyncReport(const SyncReport &report);
// For `gladwick --sync`: what was pulled, pushed, removed and the conflicts
// in English, a fault in the user's language naming the server; the exit code
// is 0 only for a sync done whole.
QString commandLineSummary(const SyncReport &report, const LanguageTable &language, const QString &server,
                           int *exitCode);

// One run of the program at a time, in the background.
class SyncProcess : public QObject {
    Q_OBJECT
public:
    explicit SyncProcess(QString program, QObject *parent = nullptr);
    ~SyncProcess() override;

    bool busy() const;
    // Starts the program; the password (when not empty) goes to its standard input.
    bool start(const QStringList &arguments, const QString &password);
    // Waits at most ms for the run to end; false (and the run stopped) after that.
    bool waitForEnd(int ms);

Q_SIGNALS:
    void finished(int exitCode, const QByteArray &output, const QByteArray &errors);

private:
    QString program_;
    std::unique_ptr<QProcess> process_;
};

class SyncWindow : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // "Sync now": the application writes its list, runs the sync and
        // calls showReport when it is done.
        std::function<void(const QString &password)> syncNow;
        // The password of this session when the desktop has no secret store.
        QString *sessionPassword = nullptr;
    };

    SyncWindow(const LanguageTable &language, AppConfig &config, const QString &syncProgram, Hooks hooks,
               QWidget *parent = nullptr);

    void findBooks();
    void showRunning();
    void showReport(const SyncReport &report);
    // The server refused the password (or none is kept, SyncFault::NoPassword):
    // the field is emptied for it to be typed again.
    void showPasswordRefused(int fault);
    QString password() const;
    // The profile's sync state, which "Start over" sets aside when it cannot be read.
    void setStatePath(std::string path) { statePath_ = std::move(path); }

private:
    QString text(Text t) const;
    void saveServer();
    void takeUserInfo();
    void requestSync();
    void startOver();
    // Into the secret store once the server has taken it; without one, this session's memory.
    void keepPassword(const QString &accepted);
    void booksFound(int exitCode, const QByteArray &output, const QByteArray &errors);

    const LanguageTable &language_;
    AppConfig &config_;
    Hooks hooks_;
    SyncProcess finder_;
    SyncProcess keeper_;
    QList<QString> bookUrls_;
    QString untried_; // typed for "Sync now", kept once the server takes it
    QString tried_;   // sent to find the books, kept once the server takes it
    std::string statePath_;
    QLineEdit *server_ = nullptr;
    QLineEdit *user_ = nullptr;
    QLineEdit *password_ = nullptr;
    QCheckBox *plainHttp_ = nullptr;
    QPushButton *find_ = nullptr;
    QListWidget *books_ = nullptr;
    QCheckBox *auto_ = nullptr;
    QPushButton *startOver_ = nullptr; // shown while the sync state cannot be read
    QPushButton *syncNow_ = nullptr;
    QPushButton *close_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *secretNote_ = nullptr;
};

// The words for a report, in the window's language; server names the server in a fault.
QString describeReport(const LanguageTable &language, const SyncReport &report, const QString &server = {});
// A fault alone (errorCode, detail and httpStatus of the report), in the window's language.
QString describeFault(const LanguageTable &language, const SyncReport &report, const QString &server);

inline constexpr const char *plainHttpSetting = "sync/allowPlainHttp";

} // namespace gw
