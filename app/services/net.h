#pragma once
// The single gateway to the question-bank server: owns the session (token and the "signed out"
// signal), adds the token, sends form-encoded requests, unwraps the envelope and turns every failure
// into HttpException. Everything is logged.
#include "services/http_exception.h"
#include "services/session.h"

#include <QCoroTask>
#include <QDateTime>
#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>

enum class Method { get, post };

struct ReplyEnvelope;

class Net : public QObject {
    Q_OBJECT
public:
    // The transfer fails when nothing has moved for this long.
    static constexpr int kReceiveTimeoutMs = 10000;
    // Largest API reply accepted; far above the largest real page (a 200-question page is well
    // under 1 MB). A larger reply fails instead of filling memory.
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

    static Net& instance();
    // The session of the one request layer.
    static Session& session() { return instance()._session; }

    static QCoro::Task<QJsonValue> post(const QString& path, const QVariantMap& params = {},
                                        const std::optional<QVariantMap>& data = std::nullopt);
    static QCoro::Task<QJsonValue> get(const QString& path, const QVariantMap& params = {});
    // The same request as post, but hands back the reply's bytes once the HTTP status and the
    // envelope (code 1) were checked, for readers that decode `data` straight from the bytes.
    // Failures, 401 handling and logging are those of post.
    static QCoro::Task<QByteArray> postRaw(const QString& path, const QVariantMap& params = {},
                                           const std::optional<QVariantMap>& data = std::nullopt);

    // postRaw, always asked of the server: never answered from the local bank (its own downloads).
    static QCoro::Task<QByteArray> postRawToServer(const QString& path, const QVariantMap& params = {},
                                                   const std::optional<QVariantMap>& data = std::nullopt);

    // Whether the last request reached the server (true until one does not). A request that got no answer,
    // or the server's "try again later" (503), makes it false; any other answer makes it true.
    static bool isServerReachable() { return instance()._reachable; }
    // When the last request got no answer; invalid while the server answers.
    static QDateTime unreachableSince() { return instance()._unreachableSince; }
    // Read-only answers kept for a server that cannot be reached (settings, vehicle types, special banks,
    // signs, the session record, the exam logs): the path matches one of these.
    static bool isKeptPath(const QString& path);

    // Paths that may be asked without a token (login, registration, settings, version check).
    static bool isPublicPath(const QString& path);

    // Starts afresh: no token, a new client for the current base URL, the real limits. The session
    // object stays, so whoever listens to it keeps listening.
    static void reset();

    QString baseUrl() const { return _baseUrl; }

signals:
    // The server became reachable (true) or could no longer be reached (false).
    void reachabilityChanged(bool reachable);

public:
    // Test seams: a shorter idle limit than the real 10 s, a smaller reply cap.
    void setReceiveTimeoutForTest(int receiveMs) { _receiveTimeoutMs = receiveMs; }
    void setMaxReplyBytesForTest(qint64 bytes) { _maxReplyBytes = bytes; }

    // Form encoding of a field map (keys and values percent-encoded, "+" included).
    static QByteArray encodeForm(const QVariantMap& fields);

    // Whether `target` has the scheme, host and port of `base` (a redirect may only stay there).
    static bool sameOrigin(const QUrl& base, const QUrl& target);

private:
    // A reply that passed the transport and HTTP checks.
    struct Transfer {
        int status = 0;
        QByteArray body;
        qint64 durationMs = 0;
    };

    Net();
    void configure();
    QCoro::Task<QJsonValue> request(QString path, QVariantMap params, Method method,
                                    std::optional<QVariantMap> data);
    QCoro::Task<QByteArray> requestRaw(QString path, QVariantMap params, Method method,
                                       std::optional<QVariantMap> data);
    // Token rules, request logging, the request itself with its idle time-out, and the HTTP status check.
    QCoro::Task<Transfer> transfer(QString path, QVariantMap params, Method method,
                                   std::optional<QVariantMap> data, QString methodText);
    // Logs the envelope's outcome; throws HttpException unless its code is 1 (401 signs the user out first).
    void checkEnvelope(const QString& path, const QString& methodText, const Transfer& transfer,
                       const ReplyEnvelope& envelope);
    QCoro::Task<QJsonValue> send(QString path, QVariantMap params, Method method,
                                 std::optional<QVariantMap> body, QString methodText);
    QCoro::Task<QByteArray> sendRaw(QString path, QVariantMap params, Method method,
                                    std::optional<QVariantMap> body, QString methodText);

    // The local bank and the kept answers around a request (see postRaw and isKeptPath).
    QCoro::Task<QByteArray> answerRaw(QString path, QVariantMap params, Method method,
                                      std::optional<QVariantMap> data, bool localFirst);
    QCoro::Task<QJsonValue> answerJson(QString path, QVariantMap params, Method method,
                                       std::optional<QVariantMap> data);
    void noteReachable(bool reachable);
    // The local bank's answer to a bank request; none when it holds none (or nobody is signed in).
    std::optional<QByteArray> localAnswer(const QString& path, const QVariantMap& fields) const;
    // A request was answered: the server is reachable, and a read-only answer is kept.
    void noteAnswered(const QString& path, const QVariantMap& fields, const QByteArray& envelope);
    // A request failed: notes whether the server is reachable, and gives the kept answer when it is not.
    std::optional<QByteArray> keptAfter(const HttpException& failure, const QString& path,
                                        const QVariantMap& fields);

    Session _session;
    bool _reachable = true;
    QDateTime _unreachableSince;
    std::unique_ptr<QNetworkAccessManager> _client;
    QString _baseUrl;
    int _receiveTimeoutMs = kReceiveTimeoutMs;
    qint64 _maxReplyBytes = kMaxReplyBytes;
};
