#include "scriptserver.h"

#include <QDeadlineTimer>

ScriptServer::ScriptServer(const QString &script, const QStringList &arguments)
{
    process_.setWorkingDirectory(QStringLiteral(SCRIPT_SERVERS_DIR));
    process_.start(QStringLiteral(PYTHON3_PROGRAM),
                   QStringList{QStringLiteral("-u"), QStringLiteral(SCRIPT_SERVERS_DIR "/") + script} +
                       arguments);
    const QDeadlineTimer deadline(20000);
    while (ports_.isEmpty() && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        if (!process_.canReadLine())
            process_.waitForReadyRead(100);
        readLines();
    }
    if (ports_.isEmpty())
        log_ = QString::fromUtf8(process_.readAllStandardError());
}

ScriptServer::~ScriptServer()
{
    process_.closeWriteChannel(); // the script ends when its input does
    if (!process_.waitForFinished(3000)) {
        process_.kill();
        process_.waitForFinished(3000);
    }
}

QUrl ScriptServer::url(int server, const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port(server)).arg(path));
}

void ScriptServer::readLines()
{
    while (process_.canReadLine()) {
        const QList<QByteArray> f = process_.readLine().trimmed().split(' ');
        if (f.first() == "ports") {
            for (qsizetype i = 1; i < f.size(); ++i)
                ports_.append(f[i].toInt());
        } else if (f.first() == "request" && f.size() >= 5) {
            requests_.append({f[1].toInt(), f[2], f[3], f[4] == "auth", f.value(5)});
        }
    }
}

QList<ScriptServer::Request> ScriptServer::requests()
{
    process_.waitForReadyRead(50);
    readLines();
    return requests_;
}
