// The install script waits for another apt or dpkg instead of failing at once:
// every apt-get it runs carries the lock timeout.
#include "testsupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

class TestInstallScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyAptGetWaitsForTheLock();
};

void TestInstallScript::everyAptGetWaitsForTheLock()
{
    const QDir scripts(testsupport::sourceDir() + QStringLiteral("/scripts"));
    const QStringList files = scripts.entryList({QStringLiteral("*.sh")}, QDir::Files);
    QVERIFY(files.contains(QStringLiteral("install-deps.sh")));
    static const QRegularExpression aptGet(QStringLiteral("\\bapt-get\\b"));
    static const QRegularExpression message(QStringLiteral("^\\s*(echo|printf)\\b"));
    QStringList faults;
    int calls = 0;
    for (const QString &name : files) {
        const QList<QByteArray> lines = testsupport::readBytes(scripts.filePath(name)).split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString line = QString::fromUtf8(lines[i]).section(u'#', 0, 0);
            if (!line.contains(aptGet) || line.contains(message))
                continue;
            ++calls;
            if (!line.contains(QLatin1String("-o DPkg::Lock::Timeout=")))
                faults << name + u':' + QString::number(i + 1) + QStringLiteral(": ") + line.trimmed();
        }
    }
    QVERIFY(calls > 0);
    QVERIFY2(faults.isEmpty(), qPrintable(u'\n' + faults.join(u'\n')));
}

QTEST_APPLESS_MAIN(TestInstallScript)
#include "test_installscript.moc"
