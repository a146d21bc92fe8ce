#pragma once
// A real Radicale CardDAV server for one test: 127.0.0.1 on a free port of its
// own, a temporary storage folder and a plain htpasswd file. Stopped when the
// object goes (the system's own service on port 5232 is never used).

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

class RadicaleServer {
public:
    RadicaleServer();
    ~RadicaleServer();
    RadicaleServer(const RadicaleServer &) = delete;
    RadicaleServer &operator=(const RadicaleServer &) = delete;

    // A user added again takes the new password at the next start.
    void addUser(const QString &user, const QString &password);
    // Serves https with a fresh self-signed certificate (made with openssl).
    bool useSelfSignedTls();
    // Refuses request bodies over this size with 413 (set before start()).
    void setMaxContentLength(int bytes) { maxContentLength_ = bytes; }
    // Starts the server (again on the same port and storage after stop()).
    bool start();
    void stop();
    bool running() const;
    // The process stops (SIGSTOP) and continues: connections open, no answers.
    void freeze();
    void thaw();

    QUrl url() const; // http://127.0.0.1:PORT/ (https with TLS)
    int port() const { return port_; }
    QString storageFolder() const;
    QString log() const;

    // An address book made directly over HTTP (extended MKCOL), for test setup.
    bool makeBook(const QString &user, const QString &password, const QString &segment,
                  const QString &displayName);
    // Puts a card straight onto the server as another client would; the new ETag or empty.
    QString putCard(const QString &user, const QString &password, const QString &path,
                    const QByteArray &vcard, const QByteArray &ifMatch = {});
    QByteArray getCard(const QString &user, const QString &password, const QString &path,
                       int *status = nullptr);

private:
    bool startOnce();

    QTemporaryDir folder_;
    std::unique_ptr<QProcess> process_;
    QString users_;
    int port_ = 0;
    bool tls_ = false;
    int maxContentLength_ = 0;
};

// A real Xandikos CardDAV server for one test, the same way: 127.0.0.1 on a
// free port, a temporary folder, its default book /user/contacts/addressbook/.
// Xandikos has no log-in of its own: it takes any user and password.
class XandikosServer {
public:
    XandikosServer() = default;
    ~XandikosServer();
    XandikosServer(const XandikosServer &) = delete;
    XandikosServer &operator=(const XandikosServer &) = delete;

    bool start();
    void stop();
    QUrl url() const; // http://127.0.0.1:PORT/
    QUrl book() const;
    QString log() const;
    // As another client: the card's bytes, and its removal (true when done).
    QByteArray getCard(const QString &path, int *status = nullptr);
    bool deleteCard(const QString &path);

private:
    QTemporaryDir folder_;
    std::unique_ptr<QProcess> process_;
    int port_ = 0;
};
