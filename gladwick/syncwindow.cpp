#include "gladwick/syncwindow.h"

#include "core/syncfaults.h"
#include "desktop/textconv.h"
#include "sync/syncstate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

namespace gw {

namespace {

constexpr int unauthorized = static_cast<int>(SyncFault::Unauthorized);
constexpr int noPassword = static_cast<int>(SyncFault::NoPassword);
constexpr int stateUnreadable = static_cast<int>(SyncFault::StateUnreadable);
constexpr int noSecretStore = 2; // exit code of --store-password without a secret store

int fieldNumber(const QList<QByteArray> &fields, qsizetype i)
{
    return i < fields.size() ? fields[i].trimmed().toInt() : 0;
}

} // namespace

SyncReport parseSyncReport(const QByteArray &output, int exitCode)
{
    SyncReport report;
    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> f = line.split('\t');
        if (f.first() == "done" && f.size() >= 10) {
            report.kind = SyncReport::Kind::Done;
            report.pulledNew = f[1].toInt();
            report.pulledChanged = f[2].toInt();
            report.pushedNew = f[3].toInt();
            report.pushedChanged = f[4].toInt();
            report.removed = f[5].toInt();
            report.conflicts = f[6].toInt();
            report.skipped = f[7].toInt();
            report.errorCode = f[8].toInt();
            report.detail = report.errorCode ? QString::fromUtf8(f[9]) : QString();
            report.httpStatus = fieldNumber(f, 10);
            report.notPushed = fieldNumber(f, 11);
            return report;
        }
        if (f.first() == "confirm" && f.size() >= 2) {
            report.kind = SyncReport::Kind::Confirm;
            report.removed = f[1].toInt();
            return report;
        }
        if (f.first() == "failed" && f.size() >= 3) {
            report.errorCode = f[1].toInt();
            report.detail = QString::fromUtf8(f[2]);
            report.httpStatus = fieldNumber(f, 3);
            return report;
        }
    }
    report.detail = QStringLiteral("the sync program ended without a report (exit code %1)").arg(exitCode);
    return report;
}

bool passwordRefused(const SyncReport &report)
{
    return report.kind == SyncReport::Kind::Failed &&
           (report.errorCode == unauthorized || report.errorCode == noPassword);
}

QByteArray formatSyncReport(const SyncReport &r)
{
    switch (r.kind) {
    case SyncReport::Kind::Done:
        return QStringLiteral("done\t%1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t%10\t%11\n")
            .arg(r.pulledNew)
            .arg(r.pulledChanged)
            .arg(r.pushedNew)
            .arg(r.pushedChanged)
            .arg(r.removed)
            .arg(r.conflicts)
            .arg(r.skipped)
            .arg(r.errorCode)
            .arg(r.detail)
            .arg(r.httpStatus)
            .arg(r.notPushed)
            .toUtf8();
    case SyncReport::Kind::Confirm:
        return QStringLiteral("confirm\t%1\n").arg(r.removed).toUtf8();
    case SyncReport::Kind::Failed:
        break;
    }
    return QStringLiteral("failed\t%1\t%2\t%3\n").arg(r.errorCode).arg(r.detail).arg(r.httpStatus).toUtf8();
}

QString commandLineSummary(const SyncReport &r, const LanguageTable &language, const QString &server,
                           int *exitCode)
{
    *exitCode = 1;
    switch (r.kind) {
    case SyncReport::Kind::Confirm:
        return QStringLiteral("this sync would remove %1 birthdays; nothing was changed (run again with "
                              "--allow-mass-removal to allow it)")
            .arg(r.removed);
    case SyncReport::Kind::Failed:
        return toQt(language.text(Text::SyncFailed)).arg(describeFault(language, r, server));
    case SyncReport::Kind::Done:
        break;
    }
    if (r.errorCode != 0)
        return toQt(language.text(Text::SyncStoppedPartWay)).arg(describeFault(language, r, server));
    if (r.notPushed > 0)
        return toQt(language.text(Text::SyncNotPushed)).arg(r.notPushed);
    *exitCode = 0;
    return QStringLiteral("pulled %1 new, %2 changed; pushed %3 new, %4 changed; removed %5; %6 conflicts")
        .arg(r.pulledNew)
        .arg(r.pulledChanged)
        .arg(r.pushedNew)
        .arg(r.pushedChanged)
        .arg(r.removed)
        .arg(r.conflicts);
}

SyncProcess::SyncProcess(QString program, QObject *parent) : QObject(parent), program_(std::move(program)) {}

SyncProcess::~SyncProcess()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

bool SyncProcess::busy() const
{
    return process_ && process_->state() != QProcess::NotRunning;
}

bool SyncProcess::start(const QStringList &arguments, const QString &password)
{
    if (busy())
        return false;
    process_ = std::make_unique<QProcess>();
    QProcess *p = process_.get();
    connect(p, &QProcess::finished, this, [this, p](int exitCode, QProcess::ExitStatus status) {
        const QByteArray output = p->readAllStandardOutput();
        const QByteArray errors = p->readAllStandardError();
        Q_EMIT finished(status == QProcess::NormalExit ? exitCode : 1, output, errors);
    });
    connect(p, &QProcess::errorOccurred, this, [this, p](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            Q_EMIT finished(1, QByteArray(), p->errorString().toUtf8());
    });
    p->start(program_, arguments);
    if (!password.isEmpty())
        p->write(password.toUtf8() + '\n');
    p->closeWriteChannel();
    return true;
}

bool SyncProcess::waitForEnd(int ms)
{
    if (!busy())
        return true;
    if (process_->waitForFinished(ms))
        return true;
    process_->kill();
    process_->waitForFinished(2000);
    return false;
}

QString describeFault(const LanguageTable &language, const SyncReport &report, const QString &server)
{
    const std::string words = describeSyncFault(language, report.errorCode, serverShown(server.toStdString()),
                                                report.httpStatus, report.detail.toStdString());
    return words.empty() ? report.detail : toQt(words);
}

QString describeReport(const LanguageTable &language, const SyncReport &report, const QString &server)
{
    const auto text = [&](Text t) { return toQt(language.text(t)); };
    const auto counted = [&](Text t, int n) { return toQt(language.counted(t, n)).arg(n); };
    switch (report.kind) {
    case SyncReport::Kind::Confirm:
        return counted(Text::SyncMassRemoval, report.removed);
    case SyncReport::Kind::Failed:
        if (report.errorCode == unauthorized)
            return text(Text::SyncWrongPassword);
        return text(Text::SyncFailed).arg(describeFault(language, report, server));
    case SyncReport::Kind::Done:
        break;
    }
    QString words = text(Text::SyncDone)
                        .arg(report.pulledNew)
                        .arg(report.pulledChanged)
                        .arg(report.pushedNew)
                        .arg(report.pushedChanged)
                        .arg(report.removed);
    if (report.conflicts > 0)
        words += u' ' + counted(Text::SyncConflicts, report.conflicts);
    if (report.skipped > 0)
        words += u' ' + counted(Text::SyncSkipped, report.skipped);
    if (report.errorCode != 0)
        words += u' ' + text(Text::SyncStoppedPartWay).arg(describeFault(language, report, server));
    if (report.notPushed > 0)
        words += u' ' + text(Text::SyncNotPushed).arg(report.notPushed);
    return words;
}

SyncWindow::SyncWindow(const LanguageTable &language, AppConfig &config, const QString &syncProgram,
                       Hooks hooks, QWidget *parent)
    : QDialog(parent), language_(language), config_(config), hooks_(std::move(hooks)), finder_(syncProgram),
      keeper_(syncProgram)
{
    setObjectName(QStringLiteral("syncWindow"));
    setWindowTitle(text(Text::SyncWindowTitle));
    setModal(true);
    auto *grid = new QGridLayout(this);

    const auto label = [&](Text t, int row) {
        auto *l = new QLabel(text(t), this);
        grid->addWidget(l, row, 0);
        return l;
    };
    const auto input = [&](const char *name, int row) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setMinimumWidth(320);
        grid->addWidget(e, row, 1, 1, 2);
        return e;
    };
    label(Text::SyncServerLabel, 0);
    server_ = input("syncServer", 0);
    server_->setPlaceholderText(QStringLiteral("https://"));
    label(Text::SyncUserLabel, 1);
    user_ = input("syncUser", 1);
    label(Text::SyncPasswordLabel, 2);
    password_ = input("syncPassword", 2);
    password_->setEchoMode(QLineEdit::Password);

    // Under the password it is about.
    secretNote_ = new QLabel(text(Text::SyncNoSecretStore), this);
    secretNote_->setObjectName(QStringLiteral("syncSecretNote"));
    secretNote_->setWordWrap(true);
    secretNote_->setVisible(hooks_.sessionPassword && !hooks_.sessionPassword->isEmpty());
    grid->addWidget(secretNote_, 3, 1, 1, 2);

    plainHttp_ = new QCheckBox(text(Text::SyncPlainHttp), this);
    plainHttp_->setObjectName(QStringLiteral("syncPlainHttp"));
    grid->addWidget(plainHttp_, 4, 1, 1, 2);

    find_ = new QPushButton(text(Text::SyncFindBooks), this);
    find_->setObjectName(QStringLiteral("syncFindBooks"));
    grid->addWidget(find_, 5, 1, 1, 1, Qt::AlignLeft);

    label(Text::SyncBooksLabel, 6)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    books_ = new QListWidget(this);
    books_->setObjectName(QStringLiteral("syncBooks"));
    books_->setMinimumHeight(90);
    grid->addWidget(books_, 6, 1, 1, 2);

    auto_ = new QCheckBox(text(Text::SyncAuto), this);
    auto_->setObjectName(QStringLiteral("syncAuto"));
    grid->addWidget(auto_, 7, 1, 1, 2);

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("syncStatus"));
    status_->setWordWrap(true);
    status_->setMinimumHeight(48);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(status_, 8, 0, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    startOver_ = new QPushButton(text(Text::SyncStartOver), this);
    startOver_->setObjectName(QStringLiteral("syncStartOver"));
    startOver_->hide();
    buttons->addWidget(startOver_);
    syncNow_ = new QPushButton(text(Text::SyncNow), this);
    syncNow_->setObjectName(QStringLiteral("syncNow"));
    close_ = new QPushButton(text(Text::SyncClose), this);
    close_->setObjectName(QStringLiteral("syncClose"));
    buttons->addWidget(syncNow_);
    buttons->addWidget(close_);
    grid->addLayout(buttons, 9, 0, 1, 3);

    server_->setText(config_.syncUrl());
    user_->setText(config_.syncUser());
    plainHttp_->setChecked(config_.value(QString::fromLatin1(plainHttpSetting), false).toBool());
    auto_->setChecked(config_.autoSync());
    const QString saved = config_.syncBook();
    if (!saved.isEmpty()) {
        books_->addItem(QUrl(saved).path()); // its name is known again once the books are found
        bookUrls_ = {saved};
        books_->setCurrentRow(0);
    }

    connect(find_, &QPushButton::clicked, this, &SyncWindow::findBooks);
    connect(&finder_, &SyncProcess::finished, this, &SyncWindow::booksFound);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);
    connect(auto_, &QCheckBox::toggled, this, [this](bool on) { config_.setAutoSync(on); });
    connect(plainHttp_, &QCheckBox::toggled, this,
            [this](bool on) { config_.setValue(QString::fromLatin1(plainHttpSetting), on); });
    connect(books_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row < bookUrls_.size())
            config_.setSyncBook(bookUrls_[row]);
    });
    connect(server_, &QLineEdit::editingFinished, this, &SyncWindow::takeUserInfo);
    connect(syncNow_, &QPushButton::clicked, this, &SyncWindow::requestSync);
    connect(startOver_, &QPushButton::clicked, this, &SyncWindow::startOver);
}

void SyncWindow::requestSync()
{
    takeUserInfo();
    if (server_->text().trimmed().isEmpty() || user_->text().trimmed().isEmpty()) {
        status_->setText(text(Text::SyncNeedsServer));
        return;
    }
    saveServer();
    // The typed password goes to this run; it is kept once the server takes it.
    untried_ = password_->text();
    if (!untried_.isEmpty() && hooks_.sessionPassword)
        *hooks_.sessionPassword = untried_;
    if (hooks_.syncNow)
        hooks_.syncNow(password());
}

void SyncWindow::startOver()
{
    if (statePath_.empty())
        return;
    {
        // Not under a sync that another program runs on this profile.
        const sync::SyncStateLock lock(statePath_);
        if (lock.busy()) {
            status_->setText(text(Text::SyncAnotherRunning));
            return;
        }
        if (!sync::setStateAside(statePath_)) {
            status_->setText(text(Text::SyncFaultLocalFile));
            return;
        }
    }
    startOver_->hide();
    requestSync();
}

QString SyncWindow::text(Text t) const
{
    return toQt(language_.text(t));
}

QString SyncWindow::password() const
{
    if (!password_->text().isEmpty())
        return password_->text();
    return hooks_.sessionPassword ? *hooks_.sessionPassword : QString();
}

// A user name or password typed inside the address goes to its own field; the
// address is shown and kept without them.
void SyncWindow::takeUserInfo()
{
    const SyncAddress parts = splitSyncAddress(server_->text());
    if (parts.user.isEmpty() && parts.password.isEmpty())
        return;
    server_->setText(parts.url);
    if (!parts.user.isEmpty() && user_->text().trimmed().isEmpty())
        user_->setText(parts.user);
    if (!parts.password.isEmpty() && password_->text().isEmpty())
        password_->setText(parts.password);
}

void SyncWindow::saveServer()
{
    takeUserInfo();
    const QString url = splitSyncAddress(server_->text()).url;
    const QString user = user_->text().trimmed();
    if (url != config_.syncUrl() || user != config_.syncUser()) {
        // Another account: its book is found anew.
        config_.setSyncBook(QString());
        books_->clear();
        bookUrls_.clear();
    }
    config_.setSyncUrl(url);
    config_.setSyncUser(user);
}

void SyncWindow::keepPassword(const QString &accepted)
{
    if (accepted.isEmpty() || keeper_.busy())
        return;
    connect(
        &keeper_, &SyncProcess::finished, this,
        [this, accepted](int exitCode, const QByteArray &, const QByteArray &) {
            const bool memoryOnly = exitCode == noSecretStore || exitCode != 0;
            if (hooks_.sessionPassword)
                *hooks_.sessionPassword = memoryOnly ? accepted : QString();
            secretNote_->setVisible(memoryOnly);
        },
        Qt::SingleShotConnection);
    keeper_.start({QStringLiteral("--store-password"), config_.syncUrl(), config_.syncUser()}, accepted);
}

void SyncWindow::findBooks()
{
    takeUserInfo();
    if (server_->text().trimmed().isEmpty() || user_->text().trimmed().isEmpty()) {
        status_->setText(text(Text::SyncNeedsServer));
        return;
    }
    saveServer();
    find_->setEnabled(false);
    status_->setText(text(Text::SyncFinding));
    QStringList arguments{QStringLiteral("--discover"), config_.syncUrl(), config_.syncUser()};
    tried_ = password();
    if (!tried_.isEmpty())
        arguments << QStringLiteral("--password-stdin");
    if (plainHttp_->isChecked())
        arguments << QStringLiteral("--allow-http");
    finder_.start(arguments, tried_);
}

void SyncWindow::booksFound(int exitCode, const QByteArray &output, const QByteArray &errors)
{
    find_->setEnabled(true);
    if (exitCode != 0) {
        SyncReport failed;
        const QList<QByteArray> f = errors.trimmed().split('\t');
        if (f.size() >= 3 && f[0] == "error") {
            failed.errorCode = f[1].toInt();
            failed.detail = QString::fromUtf8(f[2]);
            failed.httpStatus = fieldNumber(f, 3);
        } else {
            failed.detail = QString::fromUtf8(errors.trimmed());
        }
        if (failed.errorCode == unauthorized || failed.errorCode == noPassword)
            showPasswordRefused(failed.errorCode);
        else
            status_->setText(describeFault(language_, failed, config_.syncUrl()));
        return;
    }
    keepPassword(std::exchange(tried_, QString()));
    const QString saved = config_.syncBook();
    books_->clear();
    bookUrls_.clear();
    int chosen = 0;
    for (const QByteArray &line : output.split('\n')) {
        const QList<QByteArray> f = line.split('\t');
        if (f.size() < 2 || f[0].isEmpty())
            continue;
        const QString url = QString::fromUtf8(f[0]);
        const QString name = QString::fromUtf8(f[1]);
        if (url == saved)
            chosen = int(bookUrls_.size());
        bookUrls_.append(url);
        books_->addItem(name.isEmpty() ? url : name + QStringLiteral("  (") + QUrl(url).path() + u')');
    }
    if (bookUrls_.isEmpty()) {
        status_->setText(text(Text::SyncNoBooks));
        return;
    }
    status_->setText(text(Text::SyncFound).arg(bookUrls_.size()));
    books_->setCurrentRow(chosen);
    books_->setFocus(Qt::OtherFocusReason); // the choice comes next
    config_.setSyncBook(bookUrls_[chosen]);
}

void SyncWindow::showRunning()
{
    startOver_->hide();
    status_->setText(text(Text::SyncRunning));
    syncNow_->setEnabled(false);
}

void SyncWindow::showReport(const SyncReport &report)
{
    syncNow_->setEnabled(true);
    if (passwordRefused(report)) {
        showPasswordRefused(report.errorCode);
        return;
    }
    status_->setText(describeReport(language_, report, config_.syncUrl()));
    startOver_->setVisible(report.kind == SyncReport::Kind::Failed && report.errorCode == stateUnreadable);
    if (report.kind != SyncReport::Kind::Failed)
        keepPassword(std::exchange(untried_, QString()));
}

void SyncWindow::showPasswordRefused(int fault)
{
    // Never kept, never tried again unasked.
    untried_.clear();
    tried_.clear();
    if (hooks_.sessionPassword)
        hooks_.sessionPassword->clear();
    password_->clear();
    password_->setFocus(Qt::OtherFocusReason);
    status_->setText(text(fault == noPassword ? Text::SyncPasswordNeeded : Text::SyncWrongPassword));
}

} // namespace gw
