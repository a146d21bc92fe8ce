#pragma once
// A CardDAV server of the tests' own, a Python script in servers/ (see
// servers/davserver.py) that may be broken or hostile on purpose: started on
// free ports of 127.0.0.1, its ports read from its first line and its
// requests from the lines it prints after; stopped when the object goes.

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

class ScriptServer {
public:
    // script: a file name in servers/, e.g. "hostile.py".
    explicit ScriptServer(const QString &script, const QStringList &arguments = {});
    ~ScriptServer();
    ScriptServer(const ScriptServer &) = delete;
    ScriptServer &operator=(const ScriptServer &) = delete;

    bool running() const { return !ports_.isEmpty(); }
    QString log() const { return log_; } // what the script printed on stderr, for a failed start
    int port(int server = 0) const { return ports_.value(server); }
    QUrl url(int server = 0, const QString &path = QStringLiteral("/")) const;

    struct Request {
        int server = 0;
        QByteArray method;
        QByteArray path;
        bool authorization = false; // an Authorization header came with it
        QByteArray host;            // its Host header
    };
    QList<Request> requests(); // every one so far

private:
    void readLines();

    QProcess process_;
    QList<int> ports_;
    QList<Request> requests_;
    QString log_;
};
