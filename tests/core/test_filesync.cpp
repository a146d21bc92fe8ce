// The atomic replace must reach the disk before it takes the old file's
// place: fsync of the temporary, then rename. This executable defines fsync
// and rename itself, so every call of the core library comes through here.
#include "core/files.h"

#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <unistd.h>

namespace {

std::vector<std::string> calls;
bool failSync = false;

std::string pathOf(int fd)
{
    char buffer[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer);
    return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

} // namespace

extern "C" int fsync(int fd)
{
    using Fn = int (*)(int);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "fsync"));
    calls.push_back("fsync " + pathOf(fd));
    if (failSync) {
        errno = EIO;
        return -1;
    }
    return real(fd);
}

extern "C" int rename(const char *from, const char *to)
{
    using Fn = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "rename"));
    calls.push_back(std::string("rename ") + from + " > " + to);
    return real(from, to);
}

class TestFileSync : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void temporarySyncedBeforeRename();
    void failedSyncKeepsOld();
};

void TestFileSync::temporarySyncedBeforeRename()
{
    QTemporaryDir dir;
    const std::string path = QDir(dir.path()).canonicalPath().toStdString() + "/list.txt";
    QVERIFY(testsupport::writeBytes(QString::fromStdString(path), "old"));
    calls.clear();

    QVERIFY(gw::writeFileAtomically(path, "new"));

    // fsync of a temporary beside the file, then the rename of that very file over it.
    QVERIFY(calls.size() >= 2);
    QVERIFY2(calls[0].rfind("fsync " + dir.path().toStdString(), 0) == 0 ||
                 calls[0].rfind("fsync " + gw::splitPath(path).folder, 0) == 0,
             calls[0].c_str());
    const std::string temporary = calls[0].substr(6);
    QVERIFY(temporary != path);
    QCOMPARE(calls[1], "rename " + temporary + " > " + path);
    QCOMPARE(testsupport::readBytes(QString::fromStdString(path)), QByteArray("new"));
}

void TestFileSync::failedSyncKeepsOld()
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/list.txt";
    QVERIFY(testsupport::writeBytes(QString::fromStdString(path), "old"));
    calls.clear();
    failSync = true;
    const bool written = gw::writeFileAtomically(path, "new");
    failSync = false;

    QVERIFY(!written);
    for (const std::string &call : calls)
        QVERIFY2(call.rfind("rename", 0) != 0, call.c_str());
    QCOMPARE(testsupport::readBytes(QString::fromStdString(path)), QByteArray("old"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"list.txt"});
}

QTEST_APPLESS_MAIN(TestFileSync)
#include "test_filesync.moc"
