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

class Net : public QObject {
    Q_OBJECT
public:
    // The transfer fails when nothing has moved for this long (see _send).
    static constexpr int kReceiveTimeoutMs = 10000;

    static Net& _getInstance();

    static QCoro::Task<QJsonValue> post(const QString& path, const QVariantMap& params = {},
                                        const std::optional<QVariantMap>& data = std::nullopt);
    static QCoro::Task<QJsonValue> get(const QString& path, const QVariantMap& params = {});

    static bool _isPublicAuthUrl(const QString& path);
    static void _handleUnauthorized();

    QCoro::Task<QJsonValue> _doRequest(QString path, QVariantMap params, Method method,
                                       std::optional<QVariantMap> data = std::nullopt);

    // Drops the client so the next call builds it again (tests change the base URL between cases).
    static void reset();

    QString baseUrl() const { return _baseUrl; }

    // Test seam: a shorter idle limit than the real 10 s.
    void setReceiveTimeoutForTest(int receiveMs) { _receiveTimeoutMs = receiveMs; }

    // Form encoding of a field map (keys and values percent-encoded, "+" included).
    static QByteArray encodeForm(const QVariantMap& fields);

private:
    Net();
    void _internal();
    QCoro::Task<QJsonValue> _send(QString path, QVariantMap params, Method method,
                                  std::optional<QVariantMap> body, QString methodText);

    std::unique_ptr<QNetworkAccessManager> _client;
    QString _baseUrl;
    QString _tokenHeader; // empty = no token headers set
    int _receiveTimeoutMs = kReceiveTimeoutMs;
};
