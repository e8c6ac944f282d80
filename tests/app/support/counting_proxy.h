#pragma once
// A forwarding HTTP proxy on a free loopback port in front of another local server, for tests and
// benchmarks that must know how many requests really went over the wire (the picture cache's second
// visit). The client talks to the proxy's address as if it were the server; the server sees the proxy's
// address in the Host header, so the addresses it hands out lead through the proxy too. It can also hold
// back the replies to chosen requests until the test lets them through: a slow server whose answer comes
// exactly when the test says, with no timing involved. Runs on the calling thread's event loop.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QTcpServer;
class QTcpSocket;

class CountingProxy : public QObject {
    Q_OBJECT
public:
    explicit CountingProxy(quint16 targetPort, QObject* parent = nullptr);
    ~CountingProxy() override;

    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;
    // Request targets in the order they were seen ("/uploads/signs/stop.png").
    QStringList paths() const { return _paths; }
    // Requests whose target starts with `prefix`.
    int count(const QString& prefix) const;
    void clear() { _paths.clear(); }

    // From now on the replies to requests whose target starts with `prefix` wait in the proxy.
    void holdReplies(const QString& prefix) { _holdPrefix = prefix; }
    // Requests seen whose replies are held back (they may not all have arrived from the server yet).
    int heldRequests() const;
    // Passes every held reply on to its client and holds no more.
    void releaseReplies();

private:
    struct Stream {
        QByteArray pending;  // bytes of a request head not yet complete
        qint64 bodyLeft = 0; // bytes of the current request's body still to pass
        bool held = false;   // the reply to the current request waits for releaseReplies()
        QByteArray heldReply;
        bool upstreamClosed = false; // the server closed while its reply was held
        QTcpSocket* client = nullptr;
    };
    void onConnection();
    void scan(Stream& stream, const QByteArray& bytes);

    QTcpServer* _server;
    quint16 _target;
    QStringList _paths;
    QString _holdPrefix;
    QList<std::weak_ptr<Stream>> _streams;
};
