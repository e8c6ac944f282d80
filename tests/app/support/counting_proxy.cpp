/*
 * Each accepted client socket is paired with an upstream socket and a shared Stream, and bytes are
 * copied both ways unchanged as they arrive. On the way up, scan reads the request heads to log
 * their targets and decide whether the reply must wait. On the way back, the held flag sends bytes
 * to the client or into heldReply, which releaseReplies later writes out. Forwarding runs in
 * signal handlers, so nothing moves unless the event loop turns.
 */
#include "counting_proxy.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>
#include <utility>

CountingProxy::CountingProxy(quint16 targetPort, QObject* parent)
    : QObject(parent), _server(new QTcpServer(this)), _target(targetPort) {
    // Port 0 lets the system pick a free port, which baseUrl reads back from the server.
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

// Finds the requests in one connection however the bytes are cut. An incomplete head waits in
// pending, and body bytes are counted off bodyLeft so that they are not taken for a head. With
// Content-Length: 5, a read carrying the head and "hel" leaves bodyLeft at 2, and the next read
// starts by skipping "lo".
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
        // The search covers all of pending, not just the new bytes, because the blank line itself
        // may be split between two reads.
        const qsizetype end = stream.pending.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QByteArray head = stream.pending.left(end);
        const QByteArray rest = stream.pending.mid(end + 4);
        stream.pending.clear();
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() >= 2) {
            const QString target = QString::fromUtf8(requestLine[1]);
            _paths << target;
            stream.held = !_holdPrefix.isEmpty() && target.startsWith(_holdPrefix);
        }
        for (const QByteArray& line : lines) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                stream.bodyLeft = line.mid(colon + 1).trimmed().toLongLong();
        }
        scan(stream, rest);
        return;
    }
}

int CountingProxy::heldRequests() const {
    int n = 0;
    for (const std::weak_ptr<Stream>& weak : _streams)
        if (const std::shared_ptr<Stream> stream = weak.lock())
            n += stream->held;
    return n;
}

void CountingProxy::releaseReplies() {
    _holdPrefix.clear();
    for (const std::weak_ptr<Stream>& weak : std::as_const(_streams)) {
        const std::shared_ptr<Stream> stream = weak.lock();
        if (!stream || !stream->held)
            continue;
        stream->held = false;
        // The exchange empties the buffer, so a later held reply on this connection does not
        // repeat these bytes.
        stream->client->write(std::exchange(stream->heldReply, {}));
        if (stream->upstreamClosed)
            stream->client->disconnectFromHost();
    }
}

void CountingProxy::onConnection() {
    while (QTcpSocket* client = _server->nextPendingConnection()) {
        // As a child of client, the upstream socket is deleted along with it.
        auto* upstream = new QTcpSocket(client);
        auto stream = std::make_shared<Stream>();
        stream->client = client;
        // The connection's handlers own its stream; the proxy only looks at it while they live.
        _streams << stream;
        QPointer<QTcpSocket> upstreamGuard(upstream);
        QPointer<QTcpSocket> clientGuard(client);
        connect(client, &QTcpSocket::readyRead, this, [this, client, upstream, stream] {
            const QByteArray bytes = client->readAll();
            // Scanning before forwarding sets held before the server can have seen the request, so
            // its reply cannot slip past.
            scan(*stream, bytes);
            upstream->write(bytes);
        });
        connect(upstream, &QTcpSocket::readyRead, client, [client, upstream, stream] {
            if (stream->held)
                stream->heldReply += upstream->readAll();
            else
                client->write(upstream->readAll());
        });
        connect(client, &QTcpSocket::disconnected, client, [client, upstreamGuard] {
            if (upstreamGuard)
                upstreamGuard->disconnectFromHost();
            client->deleteLater();
        });
        connect(upstream, &QTcpSocket::disconnected, client, [client, stream] {
            if (stream->held)
                stream->upstreamClosed = true; // closed on release, after the reply
            else
                client->disconnectFromHost();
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
