#include "core/files.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QStringList allEntries(const QString &folder)
{
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The id of a process that has ended: a child that exited and was reaped.
long endedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// What a symbolic link says; empty when the path is no link.
QByteArray linkText(const QString &path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
    return n < 0 ? QByteArray() : QByteArray(buffer, n);
}

QString hostName()
{
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return QString::fromLocal8Bit(name);
}

} // namespace

class TestFilesWrite : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writeThroughLink_data();
    void writeThroughLink();
    void brokenLinkFails_data();
    void brokenLinkFails();
    void staleTemporaries();
    void appendGoesToRegularFilesOnly();
    void staleTemporariesInFolder();
};

void TestFilesWrite::writeThroughLink_data()
{
    QTest::addColumn<QString>("link");   // relative to the folder of list.txt
    QTest::addColumn<QString>("target"); // below the root, where the bytes must land

    QTest::newRow("absolute link into another folder") << "@/synced/list.txt"
                                                       << "synced/list.txt";
    QTest::newRow("relative link") << "../synced/list.txt"
                                   << "synced/list.txt";
    QTest::newRow("link beside it") << "real.txt"
                                    << "v.1.3/real.txt";
    QTest::newRow("chain of two links") << "@/chain"
                                        << "synced/list.txt";
}

void TestFilesWrite::writeThroughLink()
{
    QFETCH(QString, link);
    QFETCH(QString, target);

    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir().mkpath(root + "/v.1.3"));
    QVERIFY(QDir().mkpath(root + "/synced"));
    QVERIFY(testsupport::writeBytes(root + "/" + target, "old"));
    QVERIFY(QFile::setPermissions(root + "/" + target, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(QFile::link("synced/list.txt", root + "/chain"));
    const QString linkTo = link.startsWith('@') ? root + link.mid(1) : link;
    const QString listPath = root + "/v.1.3/list.txt";
    QVERIFY(::symlink(QFile::encodeName(linkTo).constData(), QFile::encodeName(listPath).constData()) == 0);
    const QByteArray linkTextBefore = linkText(listPath);

    QVERIFY(gw::writeFileAtomically(listPath.toStdString(), "new\r\n"));

    QCOMPARE(linkText(listPath), linkTextBefore);
    QCOMPARE(testsupport::readBytes(root + "/" + target), QByteArray("new\r\n"));
    QCOMPARE(QFile::permissions(root + "/" + target) &
                 (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
             QFile::Permissions());
    // No temporary is left in either folder.
    QVERIFY(!allEntries(root + "/synced").join(' ').contains(".tmp-"));
    QVERIFY(!allEntries(root + "/v.1.3").join(' ').contains(".tmp-"));
    const std::optional<std::string> resolved = gw::linkTarget(listPath.toStdString());
    QVERIFY(resolved);
    QCOMPARE(QFileInfo(QString::fromStdString(*resolved)).canonicalFilePath(),
             QFileInfo(root + "/" + target).canonicalFilePath());
}

void TestFilesWrite::brokenLinkFails_data()
{
    QTest::addColumn<QString>("linkTo");
    QTest::newRow("dangling") << "missing.txt";
    QTest::newRow("into a missing folder") << "nowhere/list.txt";
    QTest::newRow("loop") << "list.txt";
    QTest::newRow("loop of two") << "other";
}

void TestFilesWrite::brokenLinkFails()
{
    QFETCH(QString, linkTo);
    QTemporaryDir dir;
    const QString listPath = dir.path() + "/list.txt";
    QVERIFY(QFile::link(linkTo, listPath));
    if (linkTo == "other")
        QVERIFY(QFile::link("list.txt", dir.path() + "/other"));
    const QStringList before = allEntries(dir.path());

    QVERIFY(!gw::writeFileAtomically(listPath.toStdString(), "new"));
    QVERIFY(!gw::linkTarget(listPath.toStdString()));
    QCOMPARE(allEntries(dir.path()), before);
    QCOMPARE(linkText(listPath), QFile::encodeName(linkTo));
}

void TestFilesWrite::staleTemporaries()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    QVERIFY(QDir().mkpath(root + "/v.1.3"));
    QVERIFY(QDir().mkpath(root + "/synced"));
    QVERIFY(testsupport::writeBytes(root + "/synced/real.txt", "list"));
    QVERIFY(QFile::link(root + "/synced/real.txt", root + "/v.1.3/list.txt"));

    const QString host = hostName();
    const long ended = endedProcess();
    const long running = ::getppid();
    const auto temp = [&](const QString &folder, const QString &file, const QString &hostPart, long pid) {
        const QString name = "." + file + ".tmp-" + hostPart + "-" + QString::number(pid) + "-0-4711";
        QVERIFY(testsupport::writeBytes(root + "/" + folder + "/" + name, "half"));
    };
    temp("v.1.3", "list.txt", host, ended);        // gone
    temp("synced", "real.txt", host, ended);       // gone: beside the link's target
    temp("v.1.3", "list.txt", host, running);      // its writer still runs
    temp("v.1.3", "list.txt", "otherhost", ended); // another host's process
    temp("v.1.3", "config.txt", host, ended);      // another file's
    QVERIFY(testsupport::writeBytes(root + "/v.1.3/.list.txt.tmp-notes", "mine"));
    QVERIFY(QDir(root + "/v.1.3").mkdir(".list.txt.tmp-" + host + "-" + QString::number(ended) + "-1-2"));

    QCOMPARE(gw::removeStaleTemporaries(QString(root + "/v.1.3/list.txt").toStdString()), 2);

    const QString pidText = QString::number(ended);
    QCOMPARE(allEntries(root + "/synced"), QStringList{"real.txt"});
    QStringList left = allEntries(root + "/v.1.3");
    QCOMPARE(left.size(), 6);
    QVERIFY(left.contains(".list.txt.tmp-" + host + "-" + QString::number(running) + "-0-4711"));
    QVERIFY(left.contains(".list.txt.tmp-otherhost-" + pidText + "-0-4711"));
    QVERIFY(left.contains(".config.txt.tmp-" + host + "-" + pidText + "-0-4711"));
    QVERIFY(left.contains(".list.txt.tmp-notes"));
    QVERIFY(left.contains("list.txt"));
}

void TestFilesWrite::appendGoesToRegularFilesOnly()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("conflicts.txt").toStdString();
    QVERIFY(gw::appendToFile(path, "one\n"));
    QVERIFY(gw::appendToFile(path, "two\n"));
    QCOMPARE(testsupport::readBytes(dir.filePath("conflicts.txt")), QByteArray("one\ntwo\n"));

    // A write cut short by the file size limit takes back what it appended.
    const pid_t child = ::fork();
    if (child == 0) {
        gw::failWritesPastFileSizeLimit();
        const rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(gw::appendToFile(path, "three and more\n") ? 1 : 0);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QCOMPARE(testsupport::readBytes(dir.filePath("conflicts.txt")), QByteArray("one\ntwo\n"));

    // A pipe, read or not, is refused without waiting and gets nothing.
    const std::string pipe = dir.filePath("pipe").toStdString();
    QVERIFY(::mkfifo(pipe.c_str(), 0600) == 0);
    QVERIFY(!gw::appendToFile(pipe, "x\n"));
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    QVERIFY(!gw::appendToFile(pipe, "x\n"));
    char byte = 0;
    QCOMPARE(::read(reader, &byte, 1), ssize_t(0));
    ::close(reader);
}

// A killed import leaves its pictures' temporaries, a killed backup its own:
// those of any file whose writer died go, the rest stays.
void TestFilesWrite::staleTemporariesInFolder()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/pictures";
    const QString host = hostName();
    const QString ended = QString::number(endedProcess());
    const QString running = QString::number(::getppid());
    const QStringList names = {
        ".Ada.png.tmp-" + host + "-" + ended + "-0-4711",          // gone
        ".list-2026-12-24.txt.tmp-" + host + "-" + ended + "-3-1", // gone
        ".Bo.png.tmp-" + host + "-" + running + "-0-4711",         // its writer still runs
        ".Bo.png.tmp-otherhost-" + ended + "-0-4711",              // another host's process
        "Ada.png",
        ".notes.tmp-mine",
        "plain.tmp-" + host + "-" + ended + "-0-1", // not hidden: no temporary of ours
    };
    for (const QString &name : names)
        QVERIFY(testsupport::writeBytes(folder + "/" + name, "half"));

    QCOMPARE(gw::removeStaleTemporariesIn(folder.toStdString()), 2);
    QStringList left = allEntries(folder);
    left.sort();
    QStringList expected = names.mid(2);
    expected.sort();
    QCOMPARE(left, expected);
    // A temporary made now is named so that it is recognised.
    const std::string made = gw::temporaryName("Cy.png");
    QVERIFY(QString::fromStdString(made).startsWith(".Cy.png.tmp-" + host + "-" +
                                                    QString::number(::getpid()) + "-"));
}

QTEST_APPLESS_MAIN(TestFilesWrite)
#include "test_fileswrite.moc"
