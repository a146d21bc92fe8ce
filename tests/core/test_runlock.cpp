// The one-Reminder lock: a second taker finds it held, the kernel gives it up
// when its holder ends however it ends, and it goes on through exec only
// when handed on.
#include "core/runlock.h"

#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child process that takes the lock and sleeps; its pid, once it holds it.
pid_t holderProcess(const std::string &path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        gw::RunLock lock = gw::RunLock::take(path);
        const char answer = lock.outcome() == gw::RunLock::Outcome::Taken ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    const bool took = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    return took ? pid : -1;
}

} // namespace

class TestRunLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void secondTakerFindsItHeld();
    void handedOnOnlyWhenAsked();
    void lockFileThatCannotBeMade();
    void pathInTheRuntimeFolderOrBesideTheSettings();
};

void TestRunLock::secondTakerFindsItHeld()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("reminder.lock").toStdString();
    const pid_t holder = holderProcess(path);
    QVERIFY(holder > 0);
    QCOMPARE(gw::RunLock::take(path).outcome(), gw::RunLock::Outcome::Held);
    // Killed, not ended: the kernel gives the lock up all the same.
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    gw::RunLock mine = gw::RunLock::take(path);
    QCOMPARE(mine.outcome(), gw::RunLock::Outcome::Taken);
    // A second taker in the same process is turned away too.
    QCOMPARE(gw::RunLock::take(path).outcome(), gw::RunLock::Outcome::Held);
}

void TestRunLock::handedOnOnlyWhenAsked()
{
    QTemporaryDir dir;
    gw::RunLock lock = gw::RunLock::take(dir.filePath("reminder.lock").toStdString());
    QCOMPARE(lock.outcome(), gw::RunLock::Outcome::Taken);
    QVERIFY(::fcntl(lock.fd(), F_GETFD) & FD_CLOEXEC);
    QVERIFY(lock.handOn());
    QVERIFY(!(::fcntl(lock.fd(), F_GETFD) & FD_CLOEXEC));
}

void TestRunLock::lockFileThatCannotBeMade()
{
    QTemporaryDir dir;
    QCOMPARE(gw::RunLock::take(dir.filePath("no such folder/reminder.lock").toStdString()).outcome(),
             gw::RunLock::Outcome::Failed);
}

void TestRunLock::pathInTheRuntimeFolderOrBesideTheSettings()
{
    QTemporaryDir runtime;
    const std::string runtimePath = runtime.path().toStdString();
    const auto env = [&runtimePath](bool withRuntime) -> gw::EnvironmentLookup {
        return [&runtimePath, withRuntime](const char *name) -> const char * {
            if (std::string_view(name) == "XDG_RUNTIME_DIR")
                return withRuntime ? runtimePath.c_str() : nullptr;
            if (std::string_view(name) == "XDG_CONFIG_HOME")
                return "/home/ann/.config";
            return nullptr;
        };
    };
    QCOMPARE(gw::reminderLockPath(env(true)), runtimePath + "/org.corvane.Gladwick.reminder.lock");
    const std::string beside = gw::reminderLockPath(env(false));
    QVERIFY2(beside.starts_with("/home/ann/.config/Corvane/Gladwick/v.1.3/gladwick-reminder-"),
             beside.c_str());
    QVERIFY(beside.ends_with(".lock"));
}

QTEST_APPLESS_MAIN(TestRunLock)
#include "test_runlock.moc"
