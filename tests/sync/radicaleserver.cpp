#include "radicaleserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>

namespace {

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray etag;
};

Answer request(const QUrl &url, const QString &user, const QString &password, const QByteArray &method,
               const QByteArray &body, const QList<QPair<QByteArray, QByteArray>> &headers)
{
    QNetworkAccessManager network;
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Basic " + (user + u':' + password).toUtf8().toBase64());
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    QNetworkReply *reply = network.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Answer answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.body = reply->readAll();
    answer.etag = reply->rawHeader("ETag");
    delete reply;
    return answer;
}

// Waits until the started process listens on the port; false when it ended.
bool listening(QProcess &process, int port)
{
    if (!process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::Running)
            return false;
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    }
    return false;
}

void end(std::unique_ptr<QProcess> &process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(5000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

} // namespace

RadicaleServer::RadicaleServer() = default;

RadicaleServer::~RadicaleServer()
{
    stop();
}

void RadicaleServer::addUser(const QString &user, const QString &password)
{
    // A user added again takes the new password (at the next start).
    QStringList lines = users_.split(u'\n', Qt::SkipEmptyParts);
    lines.removeIf([&](const QString &line) { return line.startsWith(user + u':'); });
    lines.append(user + u':' + password);
    users_ = lines.join(u'\n') + u'\n';
}

QString RadicaleServer::storageFolder() const
{
    return folder_.filePath(QStringLiteral("storage"));
}

QUrl RadicaleServer::url() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(tls_ ? "https" : "http").arg(port_));
}

bool RadicaleServer::useSelfSignedTls()
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1",
                   "-keyout", folder_.filePath("key.pem"), "-out", folder_.filePath("cert.pem")});
    tls_ = openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    return tls_;
}

bool RadicaleServer::running() const
{
    return process_ && process_->state() == QProcess::Running;
}

QString RadicaleServer::log() const
{
    QFile file(folder_.filePath(QStringLiteral("radicale.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool RadicaleServer::start()
{
    if (!folder_.isValid())
        return false;
    QFile users(folder_.filePath(QStringLiteral("users")));
    if (!users.open(QIODevice::WriteOnly | QIODevice::Truncate) || users.write(users_.toUtf8()) < 0)
        return false;
    users.close();
    // Another program may take the port between the probe and the start: try anew.
    const bool samePort = port_ != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!samePort)
            port_ = freePort();
        if (startOnce())
            return true;
    }
    return false;
}

bool RadicaleServer::startOnce()
{
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::MergedChannels);
    process_->setStandardOutputFile(folder_.filePath(QStringLiteral("radicale.log")), QIODevice::Append);
    const QStringList arguments{
        QStringLiteral("--config"),
        QString(),
        QStringLiteral("--server-hosts"),
        QStringLiteral("127.0.0.1:%1").arg(port_),
        QStringLiteral("--storage-filesystem-folder"),
        storageFolder(),
        QStringLiteral("--auth-type"),
        QStringLiteral("htpasswd"),
        QStringLiteral("--auth-htpasswd-filename"),
        folder_.filePath(QStringLiteral("users")),
        QStringLiteral("--auth-htpasswd-encryption"),
        QStringLiteral("plain"),
        QStringLiteral("--auth-delay"),
        QStringLiteral("0"),
        QStringLiteral("--rights-type"),
        QStringLiteral("owner_only"),
        QStringLiteral("--logging-level"),
        QStringLiteral("warning"),
    };
    QStringList all = arguments;
    if (tls_)
        all << "--server-ssl"
            << "True"
            << "--server-certificate" << folder_.filePath("cert.pem") << "--server-key"
            << folder_.filePath("key.pem");
    if (maxContentLength_ > 0)
        all << "--server-max-content-length" << QString::number(maxContentLength_);
    process_->start(QStringLiteral(RADICALE_PROGRAM), all);
    if (listening(*process_, port_))
        return true;
    stop();
    return false;
}

void RadicaleServer::freeze()
{
    if (running())
        ::kill(static_cast<pid_t>(process_->processId()), SIGSTOP);
}

void RadicaleServer::thaw()
{
    if (running())
        ::kill(static_cast<pid_t>(process_->processId()), SIGCONT);
}

void RadicaleServer::stop()
{
    thaw(); // a stopped process would not see the request to end
    end(process_);
}

bool RadicaleServer::makeBook(const QString &user, const QString &password, const QString &segment,
                              const QString &displayName)
{
    const QByteArray body = "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" "
                            "xmlns:c=\"urn:ietf:params:xml:ns:carddav\"><d:set><d:prop><d:resourcetype>"
                            "<d:collection/><c:addressbook/></d:resourcetype><d:displayname>" +
                            displayName.toHtmlEscaped().toUtf8() +
                            "</d:displayname></d:prop></d:set></d:mkcol>";
    const QUrl target = url().resolved(QUrl(u'/' + user + u'/' + segment + u'/'));
    return request(target, user, password, "MKCOL", body, {}).status == 201;
}

QString RadicaleServer::putCard(const QString &user, const QString &password, const QString &path,
                                const QByteArray &vcard, const QByteArray &ifMatch)
{
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "text/vcard"}};
    if (!ifMatch.isEmpty())
        headers.append(qMakePair(QByteArray("If-Match"), ifMatch));
    const Answer answer = request(url().resolved(QUrl(path)), user, password, "PUT", vcard, headers);
    return answer.status / 100 == 2 ? QString::fromUtf8(answer.etag) : QString();
}

QByteArray RadicaleServer::getCard(const QString &user, const QString &password, const QString &path,
                                   int *status)
{
    const Answer answer = request(url().resolved(QUrl(path)), user, password, "GET", {}, {});
    if (status)
        *status = answer.status;
    return answer.body;
}

XandikosServer::~XandikosServer()
{
    stop();
}

bool XandikosServer::start()
{
    if (!folder_.isValid())
        return false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = freePort();
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::MergedChannels);
        process_->setStandardOutputFile(folder_.filePath(QStringLiteral("xandikos.log")), QIODevice::Append);
        process_->start(QStringLiteral(XANDIKOS_PROGRAM),
                        {"--defaults", "-d", folder_.filePath(QStringLiteral("storage")), "-l", "127.0.0.1",
                         "-p", QString::number(port_)});
        if (listening(*process_, port_))
            return true;
        stop();
    }
    return false;
}

void XandikosServer::stop()
{
    end(process_);
}

QUrl XandikosServer::url() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port_));
}

QUrl XandikosServer::book() const
{
    return url().resolved(QUrl(QStringLiteral("/user/contacts/addressbook/")));
}

QString XandikosServer::log() const
{
    QFile file(folder_.filePath(QStringLiteral("xandikos.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QByteArray XandikosServer::getCard(const QString &path, int *status)
{
    const Answer answer = request(url().resolved(QUrl(path)), QString(), QString(), "GET", {}, {});
    if (status)
        *status = answer.status;
    return answer.body;
}

bool XandikosServer::deleteCard(const QString &path)
{
    return request(url().resolved(QUrl(path)), QString(), QString(), "DELETE", {}, {}).status / 100 == 2;
}
