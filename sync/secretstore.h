#pragma once
// The sync password in the desktop's secret store (Secret Service or KWallet
// through QtKeychain), never in a file. Without a secret store the password
// is kept in this process's memory only, for this session.

#include <QString>

namespace gw::sync {

class SecretStore {
public:
    enum class Status {
        Ok,
        NotFound,    // the store works but holds no password for this account
        Unavailable, // no secret store on this desktop: memory only
        Failed,      // the store refused (locked, access denied, …)
    };
    struct Read {
        Status status = Status::NotFound;
        QString password;
    };

    // Account key: the user at the server, so two accounts keep two passwords.
    static QString keyFor(const QString &serverUrl, const QString &user);

    Read read(const QString &key);
    Status write(const QString &key, const QString &password);
    Status remove(const QString &key);

    // After a read or write found no secret store: the password is kept here.
    bool memoryOnly() const { return memoryOnly_; }

private:
    bool memoryOnly_ = false;
};

} // namespace gw::sync
