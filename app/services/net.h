#pragma once
// The single gateway to the question-bank server: adds the token, sends form-encoded requests,
// unwraps the envelope and turns every failure into HttpException. Everything is logged.
#include "services/http_exception.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

// The current API token; empty means nobody is signed in.
extern QString authToken;
// Run after the token was cleared because the server said the user is not signed in.
extern std::function<void()> onUnauthorized;

enum class Method { get, post };

struct BaseModel;

class Net : public QObject {
    Q_OBJECT
public:
    // The transfer fails when nothing has moved for this long (see _send).
    static constexpr int kReceiveTimeoutMs = 10000;

    static Net& _getInstance();

    static QCoro::Task<QJsonValue> post(const QString& path, const QVariantMap& params = {},
                                        const std::optional<QVariantMap>& data = std::nullopt);
    static QCoro::Task<QJsonValue> get(const QString& path, const QVariantMap& params = {});
    // The same request as post, but hands back the reply's bytes once the HTTP status and the envelope
    // (code 1) were checked, for readers that decode `data` straight from the bytes. Failures, 401
    // handling and logging are those of post.
    static QCoro::Task<QByteArray> postRaw(const QString& path, const QVariantMap& params = {},
                                           const std::optional<QVariantMap>& data = std::nullopt);

    static bool _isPublicAuthUrl(const QString& path);
    static void _handleUnauthorized();

    QCoro::Task<QJsonValue> _doRequest(QString path, QVariantMap params, Method method,
                                       std::optional<QVariantMap> data = std::nullopt);
    QCoro::Task<QByteArray> _doRequestRaw(QString path, QVariantMap params, Method method,
                                          std::optional<QVariantMap> data = std::nullopt);

    // Drops the client so the next call builds it again (tests change the base URL between cases).
    static void reset();

    QString baseUrl() const { return _baseUrl; }

    // Test seam: a shorter idle limit than the real 10 s.
    void setReceiveTimeoutForTest(int receiveMs) { _receiveTimeoutMs = receiveMs; }

    // Form encoding of a field map (keys and values percent-encoded, "+" included).
    static QByteArray encodeForm(const QVariantMap& fields);

private:
    // A reply that passed the transport and HTTP checks.
    struct Transfer {
        int status = 0;
        QByteArray body;
        qint64 durationMs = 0;
    };

    Net();
    void _internal();
    // Token rules, request logging, the request itself with its idle time-out, and the HTTP status check.
    QCoro::Task<Transfer> _transfer(QString path, QVariantMap params, Method method,
                                    std::optional<QVariantMap> data, QString methodText);
    // Logs the envelope's outcome; throws HttpException unless its code is 1 (401 signs the user out first).
    void _checkEnvelope(const QString& path, const QString& methodText, const Transfer& transfer,
                        const BaseModel& envelope);
    QCoro::Task<QJsonValue> _send(QString path, QVariantMap params, Method method,
                                  std::optional<QVariantMap> body, QString methodText);
    QCoro::Task<QByteArray> _sendRaw(QString path, QVariantMap params, Method method,
                                     std::optional<QVariantMap> body, QString methodText);

    std::unique_ptr<QNetworkAccessManager> _client;
    QString _baseUrl;
    QString _tokenHeader; // empty = no token headers set
    int _receiveTimeoutMs = kReceiveTimeoutMs;
};
