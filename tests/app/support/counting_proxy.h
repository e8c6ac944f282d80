#pragma once
// A forwarding HTTP proxy on a free loopback port in front of another local server, for tests and
// benchmarks that must know how many requests really went over the wire (the picture cache's second
// visit). The client talks to the proxy's address as if it were the server; the server sees the proxy's
// address in the Host header, so the addresses it hands out lead through the proxy too. Runs on the
// calling thread's event loop.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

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

private:
    struct Stream {
        QByteArray pending;  // bytes of a request head not yet complete
        qint64 bodyLeft = 0; // bytes of the current request's body still to pass
    };
    void onConnection();
    void scan(Stream& stream, const QByteArray& bytes);

    QTcpServer* _server;
    quint16 _target;
    QStringList _paths;
};
