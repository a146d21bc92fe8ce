// The password in a real secret store: gnome-keyring-daemon in a private
// D-Bus session that this test starts for itself, and memory only without one.

#include "sync/secretstore.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

using gw::sync::SecretStore;

namespace {

constexpr char insideSession[] = "GLADWICK_TEST_SECRET_SESSION";

} // namespace

class TestSecretStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passwordIsStoredReadAndRemoved()
    {
        if (qEnvironmentVariable(insideSession) != QLatin1String("keyring"))
            QSKIP("runs inside the test's own keyring session");
        SecretStore store;
        const QString key = SecretStore::keyFor("https://dav.example.org/", "anna");
        QCOMPARE(store.read(key).status, SecretStore::Status::NotFound);
        QCOMPARE(store.write(key, QStringLiteral("s\u00e9cret with spaces")), SecretStore::Status::Ok);
        const auto read = store.read(key);
        QCOMPARE(read.status, SecretStore::Status::Ok);
        QCOMPARE(read.password, QStringLiteral("s\u00e9cret with spaces"));
        // Another account has its own password.
        QCOMPARE(store.read(SecretStore::keyFor("https://dav.example.org/", "bert")).status,
                 SecretStore::Status::NotFound);
        QCOMPARE(store.remove(key), SecretStore::Status::Ok);
        QCOMPARE(store.read(key).status, SecretStore::Status::NotFound);
        QVERIFY(!store.memoryOnly());
    }

    void withoutASecretStoreThePasswordStaysInMemory()
    {
        if (qEnvironmentVariable(insideSession) != QLatin1String("none"))
            QSKIP("runs in a process without a session bus");
        SecretStore store;
        const QString key = SecretStore::keyFor("https://dav.example.org/", "anna");
        QCOMPARE(store.read(key).status, SecretStore::Status::Unavailable);
        QVERIFY(store.memoryOnly());
        QCOMPARE(store.write(key, QStringLiteral("pw")), SecretStore::Status::Unavailable);
        QCOMPARE(store.read(key).password, QStringLiteral("pw"));
        SecretStore other; // the same session
        QCOMPARE(other.read(key).password, QStringLiteral("pw"));
    }

    void keyNamesUserAndServer()
    {
        QCOMPARE(SecretStore::keyFor("https://dav.example.org/remote.php/dav/", "anna"),
                 QStringLiteral("anna@https://dav.example.org/remote.php/dav"));
    }
};

int main(int argc, char **argv)
{
    // The outer run starts the two inner runs: one in a private D-Bus session
    // with an unlocked gnome-keyring, one with no session bus at all.
    if (qEnvironmentVariableIsEmpty(insideSession)) {
        QCoreApplication app(argc, argv);
        const QString self = QCoreApplication::applicationFilePath();
        int failures = 0;

        QProcess keyring;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(insideSession, "keyring");
        keyring.setProcessEnvironment(env);
        keyring.setProcessChannelMode(QProcess::ForwardedChannels);
        keyring.start(
            "dbus-run-session",
            {"--", "sh", "-c",
             "printf 'test' | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec \"$0\"",
             self});
        if (!keyring.waitForFinished(120000) || keyring.exitCode() != 0)
            ++failures;

        QProcess none;
        env = QProcessEnvironment::systemEnvironment();
        env.insert(insideSession, "none");
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
        none.setProcessEnvironment(env);
        none.setProcessChannelMode(QProcess::ForwardedChannels);
        none.start(self, {});
        if (!none.waitForFinished(120000) || none.exitCode() != 0)
            ++failures;
        return failures;
    }
    QCoreApplication app(argc, argv);
    TestSecretStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_secretstore.moc"
