#pragma once
// The real drovana-server for end-to-end tests: a fresh database with the demo bank (or a synthetic
// one) in a temporary folder, served on a free loopback port. Stopped when the object goes away.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class ReferenceServer {
public:
    // Whether the server program has been built (end-to-end tests skip themselves otherwise).
    static bool available();
    static QString program();

    // Creates the database (`init --demo` plus `extraInitArgs`) and starts serving. Check ok().
    explicit ReferenceServer(const QStringList& extraInitArgs = {});
    ~ReferenceServer();

    bool ok() const { return !_baseUrl.isEmpty(); }
    QString error() const { return _error; }
    QString baseUrl() const { return _baseUrl; } // "http://127.0.0.1:<port>/"
    QString databasePath() const;
    QString dataFolder() const { return _dir.path(); }

    // Stops serving, as a server that went down: the database stays. restart() serves the same database
    // on the same address again (check its result, or ok()).
    void stop();
    bool restart();

    // Runs another subcommand against the same database; returns its exit code.
    int run(const QStringList& args, const QByteArray& stdinData = {}, QString* output = nullptr) const;
    // Rows of a read-only query on the server's database, each as its column texts (for checking what
    // the server stored where it offers no way to read it back).
    QList<QStringList> query(const QString& sql) const;
    // Adds an account with the given password.
    bool addUser(const QString& name, const QString& password) const;

private:
    // Starts `serve` on `listen` ("127.0.0.1:0" for a free port) and waits for its address.
    bool serve(const QString& listen);

    QTemporaryDir _dir;
    std::unique_ptr<QProcess> _serve;
    QString _baseUrl;
    QString _error;
};
