#include "core/files.h"

#include "testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using gw::StatusCode;

Q_DECLARE_METATYPE(gw::StatusCode)

namespace {

QStringList allEntries(const QString &folder)
{
    QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

QStringList toQt(const std::vector<std::string> &names)
{
    QStringList out;
    for (const std::string &n : names)
        out << QString::fromStdString(n);
    return out;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listing();
    void readRegularFilesOnly_data();
    void readRegularFilesOnly();
    void readSizeLimit();
    void plainFileNames_data();
    void plainFileNames();
    void fileSizeLimitFailsTheWrite();
    void ensureFolder_data();
    void ensureFolder();
    void seedFile_data();
    void seedFile();
    void atomicWrite();
    void atomicWriteFailureKeepsOld_data();
    void atomicWriteFailureKeepsOld();
    void paths();
    void fileNames_data();
    void fileNames();
};

void TestFiles::listing()
{
    QTemporaryDir dir;
    const QString root = dir.path();
    for (const char *name : {"b.txt", "B.txt", "a", "Z", ".hidden", "list.txt"})
        QVERIFY(testsupport::writeBytes(root + "/" + name, "x"));
    QVERIFY(QDir(root).mkdir("sub"));

    const auto names = gw::listFolder(root.toStdString());
    QVERIFY(names);
    QCOMPARE(toQt(*names), (QStringList{".hidden", "B.txt", "Z", "a", "b.txt", "list.txt", "sub"}));

    QVERIFY(gw::folderHasEntry(root.toStdString(), "list.txt"));
    QVERIFY(gw::folderHasEntry(root.toStdString(), "sub"));
    QVERIFY(!gw::folderHasEntry(root.toStdString(), "List.txt"));
    QVERIFY(!gw::folderHasEntry(root.toStdString(), "list"));
    QVERIFY(gw::fileListedExactly(QString(root + "/B.txt").toStdString()));
    QVERIFY(!gw::fileListedExactly(QString(root + "/b.TXT").toStdString()));

    QVERIFY(!gw::listFolder(QString(root + "/missing").toStdString()));
    QVERIFY(!gw::listFolder(QString(root + "/a").toStdString()));
    QVERIFY(!gw::folderHasEntry(QString(root + "/missing").toStdString(), "list.txt"));
}

void TestFiles::readRegularFilesOnly_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("readable");

    QTest::newRow("regular file") << "file" << true;
    QTest::newRow("link to a regular file") << "link-file" << true;
    QTest::newRow("endless device") << "/dev/zero" << false;
    QTest::newRow("link to an endless device") << "link-zero" << false;
    QTest::newRow("pipe without a writer") << "fifo" << false;
    QTest::newRow("folder") << "folder" << false;
    QTest::newRow("missing") << "missing" << false;
}

void TestFiles::readRegularFilesOnly()
{
    QFETCH(QString, what);
    QFETCH(bool, readable);

    QTemporaryDir dir;
    const QString file = dir.path() + "/list.txt";
    QVERIFY(testsupport::writeBytes(file, QByteArray("2\r\n\0x", 5)));
    QString path = what;
    if (what == "file") {
        path = file;
    } else if (what.startsWith("link-")) {
        path = dir.path() + "/link";
        QVERIFY(QFile::link(what == "link-file" ? file : QString("/dev/zero"), path));
    } else if (what == "fifo") {
        path = dir.path() + "/fifo";
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (what == "folder") {
        path = dir.path();
    } else if (what == "missing") {
        path = dir.path() + "/missing.txt";
    }

    // A device or a pipe is refused at once: no endless read, no wait for a writer.
    QElapsedTimer clock;
    clock.start();
    const gw::Loaded<std::string> bytes = gw::readFileBytes(path.toStdString());
    QVERIFY(clock.elapsed() < 2000);
    QCOMPARE(bool(bytes), readable);
    if (readable) {
        QCOMPARE(QByteArray::fromStdString(*bytes), QByteArray("2\r\n\0x", 5));
    } else {
        QCOMPARE(bytes.status.code, StatusCode::CannotOpen);
        QCOMPARE(QString::fromStdString(bytes.status.detail), path);
    }
}

void TestFiles::readSizeLimit()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/big.txt";
    QVERIFY(testsupport::writeBytes(path, QByteArray(1000, 'x')));
    QVERIFY(gw::readFileBytes(path.toStdString(), 1000));
    QVERIFY(!gw::readFileBytes(path.toStdString(), 999));
    QVERIFY(gw::readFileBytes(path.toStdString()));
}

// Under ulimit -f the write fails and the program lives on to say so.
void TestFiles::fileSizeLimitFailsTheWrite()
{
    QTemporaryDir dir;
    const std::string path = QString(dir.path() + "/list.txt").toStdString();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        gw::failWritesPastFileSizeLimit();
        const rlimit small{1000, 1000};
        ::setrlimit(RLIMIT_FSIZE, &small);
        const bool written = gw::writeFileAtomically(path, std::string(5000, 'x'));
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "ended by a signal");
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(allEntries(dir.path()), QStringList());
}

void TestFiles::plainFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("English") << "English" << true;
    QTest::newRow("with blanks and dots") << "My language v.2" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("up and out") << "../../../etc/some" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("inside a folder") << "sub/English" << false;
    QTest::newRow("leading dot") << ".hidden" << false;
    QTest::newRow("dot dot") << ".." << false;
}

void TestFiles::plainFileNames()
{
    QFETCH(QString, name);
    QTEST(gw::isPlainFileName(name.toStdString()), "plain");
}

void TestFiles::ensureFolder_data()
{
    QTest::addColumn<QString>("existing"); // "dir:" or "file:" plus a path below the root, or empty
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("name");
    QTest::addColumn<StatusCode>("status");
    QTest::addColumn<bool>("isFolderAfter");

    QTest::newRow("missing: created") << ""
                                      << ""
                                      << "Corvane" << StatusCode::Done << true;
    QTest::newRow("folder present") << "dir:Corvane"
                                    << ""
                                    << "Corvane" << StatusCode::AlreadyThere << true;
    QTest::newRow("plain file counts as present") << "file:Corvane"
                                                  << ""
                                                  << "Corvane" << StatusCode::AlreadyThere << false;
    QTest::newRow("inside a plain file fails") << "file:Corvane"
                                               << "Corvane"
                                               << "Gladwick" << StatusCode::Failed << false;
    QTest::newRow("parent missing fails") << ""
                                          << "nowhere"
                                          << "Gladwick" << StatusCode::Failed << false;
    QTest::newRow("other letter case is another name") << "dir:corvane"
                                                       << ""
                                                       << "Corvane" << StatusCode::Done << true;
}

void TestFiles::ensureFolder()
{
    QFETCH(QString, existing);
    QFETCH(QString, parent);
    QFETCH(QString, name);
    QFETCH(StatusCode, status);
    QFETCH(bool, isFolderAfter);

    QTemporaryDir dir;
    const QString root = dir.path();
    if (existing.startsWith("dir:"))
        QVERIFY(QDir(root).mkdir(existing.mid(4)));
    else if (existing.startsWith("file:"))
        QVERIFY(testsupport::writeBytes(root + "/" + existing.mid(5), "keep"));

    const QString parentPath = parent.isEmpty() ? root : root + "/" + parent;
    QCOMPARE(gw::ensureFolder(parentPath.toStdString(), name.toStdString()).code, status);
    QCOMPARE(QFileInfo(parentPath + "/" + name).isDir(), isFolderAfter);
    if (existing.startsWith("file:"))
        QCOMPARE(testsupport::readBytes(root + "/" + existing.mid(5)), QByteArray("keep"));
}

void TestFiles::seedFile_data()
{
    QTest::addColumn<QString>("existing"); // what the target folder holds under the name
    QTest::addColumn<bool>("sourcePresent");
    QTest::addColumn<StatusCode>("status");
    QTest::addColumn<QByteArray>("targetBytes");

    const QByteArray seed("0\r\n\0\xff", 5);
    QTest::newRow("copied byte for byte") << "" << true << StatusCode::Done << seed;
    QTest::newRow("existing file never overwritten")
        << "file" << true << StatusCode::AlreadyThere << QByteArray("mine");
    QTest::newRow("folder of that name counts") << "dir" << true << StatusCode::AlreadyThere << QByteArray();
    QTest::newRow("source missing") << "" << false << StatusCode::Failed << QByteArray();
}

void TestFiles::seedFile()
{
    QFETCH(QString, existing);
    QFETCH(bool, sourcePresent);
    QFETCH(StatusCode, status);
    QFETCH(QByteArray, targetBytes);

    QTemporaryDir dir;
    const QString source = dir.path() + "/data/config.txt";
    const QString folder = dir.path() + "/settings";
    QVERIFY(QDir().mkpath(folder));
    if (sourcePresent)
        QVERIFY(testsupport::writeBytes(source, QByteArray("0\r\n\0\xff", 5)));
    if (existing == "file")
        QVERIFY(testsupport::writeBytes(folder + "/config.txt", "mine"));
    else if (existing == "dir")
        QVERIFY(QDir(folder).mkdir("config.txt"));

    QCOMPARE(gw::seedFile(folder.toStdString(), "config.txt", source.toStdString()).code, status);
    QCOMPARE(testsupport::readBytes(folder + "/config.txt"), targetBytes);
    QCOMPARE(allEntries(folder), status == StatusCode::Failed ? QStringList() : QStringList{"config.txt"});
}

void TestFiles::atomicWrite()
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/list.txt";
    QVERIFY(gw::writeFileAtomically(path.toStdString(), std::string_view("first\0", 6)));
    QCOMPARE(testsupport::readBytes(path), QByteArray("first\0", 6));

    // A replacement keeps the permissions the user chose.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY(gw::writeFileAtomically(path.toStdString(), "second"));
    QCOMPARE(testsupport::readBytes(path), QByteArray("second"));
    QCOMPARE(QFile::permissions(path),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QVERIFY(gw::writeFileAtomically(path.toStdString(), ""));
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(allEntries(dir.path()), QStringList{"list.txt"});
}

void TestFiles::atomicWriteFailureKeepsOld_data()
{
    QTest::addColumn<QString>("how");

    QTest::newRow("target is a folder") << "folder";
    QTest::newRow("folder missing") << "missing";
    QTest::newRow("folder not writable") << "readonly";
    QTest::newRow("disk full while writing") << "full";
}

void TestFiles::atomicWriteFailureKeepsOld()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString folder = dir.path() + "/v.1.3";
    QVERIFY(QDir().mkpath(folder));
    QString target = folder + "/list.txt";
    QVERIFY(testsupport::writeBytes(target, "old"));

    if (how == "folder") {
        target = folder + "/taken";
        QVERIFY(QDir(folder).mkdir("taken"));
        QVERIFY(testsupport::writeBytes(target + "/inside", "kept"));
    } else if (how == "missing") {
        target = dir.path() + "/nowhere/list.txt";
    } else if (how == "readonly") {
        // Root writes into any folder: for root nothing can be written at all.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    }

    // A file size limit makes write() fail part-way, as a full disk does.
    rlimit oldLimit{};
    QVERIFY(::getrlimit(RLIMIT_FSIZE, &oldLimit) == 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (how == "full" || (how == "readonly" && ::geteuid() == 0)) {
        rlimit small = oldLimit;
        small.rlim_cur = how == "full" ? 2 : 0;
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    }
    const bool written = gw::writeFileAtomically(target.toStdString(), "new");
    ::setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldSignal);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!written);

    QCOMPARE(testsupport::readBytes(folder + "/list.txt"), QByteArray("old"));
    const QStringList expected = how == "folder" ? QStringList{"list.txt", "taken"} : QStringList{"list.txt"};
    QCOMPARE(allEntries(folder), expected);
    if (how == "folder")
        QCOMPARE(testsupport::readBytes(target + "/inside"), QByteArray("kept"));
}

void TestFiles::paths()
{
    QCOMPARE(gw::joinPath("a/b", "c"), std::string("a/b/c"));
    QCOMPARE(gw::joinPath("a/b/", "c"), std::string("a/b/c"));
    QCOMPARE(gw::joinPath("a/b/", "/c"), std::string("a/b/c"));
    QCOMPARE(gw::joinPath("/", "c"), std::string("/c"));
    QCOMPARE(gw::joinPath("", "c"), std::string("c"));

    const gw::PathParts parts = gw::splitPath("/home/u/My Pictures/ann.png");
    QCOMPARE(parts.folder, std::string("/home/u/My Pictures/"));
    QCOMPARE(parts.file, std::string("ann.png"));
    QCOMPARE(gw::splitPath("C:\\data\\a.png").file, std::string("a.png"));
    QCOMPARE(gw::splitPath("a.png").folder, std::string());
    QCOMPARE(gw::splitPath("a.png").file, std::string("a.png"));
    QCOMPARE(gw::splitPath("/tmp/").file, std::string());
}

void TestFiles::fileNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("plain") << QByteArray("birthday.ogg") << true;
    QTest::newRow("blanks and high bytes") << QByteArray("my song \xe9.ogg") << true;
    QTest::newRow("empty") << QByteArray() << false;
    for (const char c : QByteArray("\"*/:<>?\\|"))
        QTest::addRow("with %c", c) << QByteArray("a") + c + "b" << false;
    QTest::newRow("tab") << QByteArray("a\tb") << false;
    QTest::newRow("line feed") << QByteArray("a\nb") << false;
}

void TestFiles::fileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);
    QCOMPARE(gw::isValidFileName(std::string_view(name.constData(), static_cast<std::size_t>(name.size()))),
             valid);
}

QTEST_APPLESS_MAIN(TestFiles)
#include "test_files.moc"
