#pragma once
// An in-process HTTP server on a free loopback port with per-test handlers, for the protocol edge
// cases a real server never sends (malformed envelopes, odd statuses, stalls). Records every request.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

struct RecordedRequest {
    QString method;
    QString path;
    QMap<QString, QString> query;
    QMap<QString, QString> form;    // decoded form fields of the body
    QMap<QString, QString> headers; // lower-case names
    QByteArray body;
};

struct FixtureReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;
    QMap<QByteArray, QByteArray> headers; // extra response headers (e.g. Location)
};

class HttpFixture {
public:
    using Handler = std::function<FixtureReply(const RecordedRequest&)>;

    HttpFixture();
    ~HttpFixture();

    // "http://127.0.0.1:<port>/"
    QString baseUrl() const;
    // Handler for one path (exact match); unknown paths answer 404.
    void on(const QString& path, Handler handler);
    // A JSON envelope answer.
    static FixtureReply envelope(int code, const QByteArray& dataJson = "null",
                                 const QByteArray& msgJson = "null");

    std::vector<RecordedRequest> requests() const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};
