/*
 * Runs the server program as child processes that share one database file in a temporary folder.
 * The constructor lets `init` finish and then calls serve(), which keeps a second process running
 * and learns its address from what it prints. Only serve() fills _baseUrl, which is what ok()
 * looks at; when starting fails, _error says why. run() and query() work on the same database
 * file, even while the server is running.
 */
#include "reference_server.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <sqlite3.h>

bool ReferenceServer::available() {
    return QFileInfo(program()).isExecutable();
}

QString ReferenceServer::program() {
    const QByteArray env = qgetenv("DROVANA_SERVER_BIN");
    return env.isEmpty() ? QStringLiteral(DROVANA_SERVER_BIN) : QString::fromLocal8Bit(env);
}

QString ReferenceServer::databasePath() const {
    return _dir.filePath(QStringLiteral("drovana.db"));
}

// Returns -1 if the program does not start within 10 seconds, does not finish within 120, or
// crashes. `output` is written only once the program has finished, and includes its error output
// because the channels are merged.
int ReferenceServer::run(const QStringList& args, const QByteArray& stdinData, QString* output) const {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program(), args + QStringList{QStringLiteral("--db"), databasePath()});
    if (!p.waitForStarted(10000))
        return -1;
    if (!stdinData.isEmpty())
        p.write(stdinData);
    // Signals end of input, so a subcommand that reads to the end of its input does not wait for
    // more.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool ReferenceServer::addUser(const QString& name, const QString& password) const {
    return run({QStringLiteral("user"), QStringLiteral("add"), name}, password.toUtf8() + "\n") == 0;
}

ReferenceServer::ReferenceServer(const QStringList& extraInitArgs) {
    if (!available()) {
        _error = QStringLiteral("drovana-server not built at ") + program();
        return;
    }
    QString out;
    if (run(QStringList{QStringLiteral("init"), QStringLiteral("--demo")} + extraInitArgs, {}, &out) != 0) {
        _error = QStringLiteral("init failed: ") + out;
        return;
    }
    serve(QStringLiteral("127.0.0.1:0"));
}

bool ReferenceServer::serve(const QString& listen) {
    _serve = std::make_unique<QProcess>();
    _serve->setProcessChannelMode(QProcess::SeparateChannels);
    _serve->setReadChannel(QProcess::StandardOutput);
    _serve->start(program(), {QStringLiteral("serve"), QStringLiteral("--db"), databasePath(),
                              QStringLiteral("--listen"), listen});
    if (!_serve->waitForStarted(10000)) {
        _error = QStringLiteral("serve did not start");
        return false;
    }
    // The closing slash is part of the pattern, so an address that has arrived only up to the
    // middle of its port does not match yet.
    static const QRegularExpression line(QStringLiteral("listening on (http://[^\\s]+/)"));
    QByteArray seen;
    // Output may come in pieces, so it is collected in `seen` and searched again after each one.
    // The 15 seconds apply to each wait, not to the whole loop.
    while (_serve->waitForReadyRead(15000)) {
        seen += _serve->readAll();
        const auto m = line.match(QString::fromUtf8(seen));
        if (m.hasMatch()) {
            _baseUrl = m.captured(1);
            return true;
        }
    }
    _error = QStringLiteral("serve printed no address: ") + QString::fromUtf8(seen) +
             QString::fromUtf8(_serve->readAllStandardError());
    return false;
}

// Leaves _baseUrl set, because restart() takes the host and port from it.
void ReferenceServer::stop() {
    if (_serve && _serve->state() != QProcess::NotRunning) {
        _serve->terminate();
        if (!_serve->waitForFinished(5000))
            _serve->kill();
        _serve->waitForFinished(2000);
    }
}

bool ReferenceServer::restart() {
    stop();
    const QUrl url(_baseUrl);
    const QString address = _baseUrl;
    // Cleared before serving, so that ok() is false if the restart fails.
    _baseUrl.clear();
    if (!serve(url.host() + QLatin1Char(':') + QString::number(url.port())))
        return false;
    return _baseUrl == address;
}

ReferenceServer::~ReferenceServer() {
    stop();
}

// A failed open or an invalid statement gives an empty list, just like a query without rows. A
// NULL column becomes an empty text.
QList<QStringList> ReferenceServer::query(const QString& sql) const {
    QList<QStringList> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return rows;
    }
    // The server may hold a lock on the database, so wait up to 5 seconds for it instead of
    // failing at once.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            QStringList row;
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, i)));
            rows << row;
        }
    }
    // The statement has to be finalized first, since sqlite3_close() refuses to close a connection
    // that still has one.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return rows;
}
