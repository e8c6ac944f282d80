#include "counting_proxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

CountingProxy::CountingProxy(quint16 targetPort, QObject* parent)
    : QObject(parent), _server(new QTcpServer(this)), _target(targetPort) {
    _server->listen(QHostAddress::LocalHost, 0);
    connect(_server, &QTcpServer::newConnection, this, &CountingProxy::onConnection);
}

CountingProxy::~CountingProxy() = default;

QString CountingProxy::baseUrl() const {
    return QStringLiteral("http://127.0.0.1:%1/").arg(_server->serverPort());
}

int CountingProxy::count(const QString& prefix) const {
    int n = 0;
    for (const QString& path : _paths)
        n += path.startsWith(prefix);
    return n;
}

void CountingProxy::scan(Stream& stream, const QByteArray& bytes) {
    qsizetype at = 0;
    while (at < bytes.size()) {
        if (stream.bodyLeft > 0) {
            const qint64 skip = qMin<qint64>(stream.bodyLeft, bytes.size() - at);
            stream.bodyLeft -= skip;
            at += skip;
            continue;
        }
        stream.pending += bytes.mid(at);
        at = bytes.size();
        const qsizetype end = stream.pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = stream.pending.left(end);
        const QByteArray rest = stream.pending.mid(end + 4);
        stream.pending.clear();
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() >= 2)
            _paths << QString::fromUtf8(requestLine[1]);
        for (const QByteArray& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                stream.bodyLeft = line.mid(colon + 1).trimmed().toLongLong();
        }
        scan(stream, rest);
        return;
    }
}

void CountingProxy::onConnection() {
    while (QTcpSocket* client = _server->nextPendingConnection()) {
        auto* upstream = new QTcpSocket(client);
        auto stream = std::make_shared<Stream>();
        QPointer<QTcpSocket> clientGuard(client);
        QPointer<QTcpSocket> upstreamGuard(upstream);
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream, stream] {
            const QByteArray bytes = client->readAll();
            scan(*stream, bytes);
            upstream->write(bytes);
        });
        connect(upstream, &QTcpSocket::readyRead, client,
                [client, upstream] { client->write(upstream->readAll()); });
        connect(client, &QTcpSocket::disconnected, client, [client, upstreamGuard] {
            if (upstreamGuard)
                upstreamGuard->disconnectFromHost();
            client->deleteLater();
        });
        connect(upstream, &QTcpSocket::disconnected, client, [clientGuard] {
            if (clientGuard)
                clientGuard->disconnectFromHost();
        });
        // A server that is down: the client's connection drops, as it would without the proxy.
        connect(upstream, &QTcpSocket::errorOccurred, client,
                [clientGuard](QAbstractSocket::SocketError error) {
                    if (error == QAbstractSocket::ConnectionRefusedError && clientGuard)
                        clientGuard->abort();
                });
        upstream->connectToHost(QHostAddress::LocalHost, _target);
    }
}
