#include "services/net.h"

#include "models/base_model.h"
#include "models/question_reply_reader.h"
#include "utils/app_settings.h"
#include "utils/logger_util.h"

#include <QCoroNetworkReply>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

QString authToken;
std::function<void()> onUnauthorized;

namespace {
std::unique_ptr<Net>& instanceSlot() {
    static std::unique_ptr<Net> net;
    return net;
}

const QStringList& publicPaths() {
    static const QStringList paths{
        QStringLiteral("/api/user/pcLogin"), QStringLiteral("/api/user/pcRegister"),
        QStringLiteral("/api/pcsettingapi/getSettings"), QStringLiteral("/api/pcsettingapi/checkVersion"),
        QStringLiteral("/api/updata/")};
    return paths;
}

QString mapText(const QVariantMap& map) {
    QStringList parts;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + QStringLiteral(": ") + it.value().toString();
    return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
}

// The value of any "token" key in a response body, masked for the console.
QString maskTokenInBody(const QString& body) {
    static const QRegularExpression re(QStringLiteral(R"re(("token"\s*:\s*)"(?:[^"\\]|\\.)*")re"));
    QString out = body;
    out.replace(re, QStringLiteral("\\1\"******\""));
    return out;
}

QString fieldText(const QVariant& v) {
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return v.toString();
}

void logResult(const QString& path, const QString& method, std::optional<int> status,
               std::optional<QString> response, std::optional<QString> error, qint64 durationMs) {
    LoggerUtil::ApiArgs args;
    args.statusCode = status;
    args.response = std::move(response);
    args.errorMsg = std::move(error);
    args.durationMs = durationMs;
    LoggerUtil::instance().api(path, method, args);
}

QString methodName(Method method) {
    return method == Method::get ? QStringLiteral("GET") : QStringLiteral("POST");
}

// Runs one request and turns every failure into HttpException: an HttpException passes through (logged),
// anything else (transport, time-out, malformed reply) becomes HttpException(-1, its text).
template <typename T, typename Send> QCoro::Task<T> guarded(QString path, QString methodText, Send send) {
    QElapsedTimer clock;
    clock.start();
    std::optional<QString> failure;
    try {
        co_return co_await send();
    } catch (const HttpException& e) {
        logResult(path, methodText, std::nullopt, std::nullopt, e.toString(), clock.elapsed());
        throw;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    logResult(path, methodText, std::nullopt, std::nullopt, *failure, clock.elapsed());
    throw HttpException(-1, *failure);
}

// The error used when a transfer stalls; the text names which wait ran out.
struct TimeoutState {
    bool timedOut = false;
    QString text;
};
} // namespace

Net::Net() = default;

Net& Net::_getInstance() {
    auto& slot = instanceSlot();
    if (!slot) {
        slot.reset(new Net());
        slot->_internal();
    }
    return *slot;
}

void Net::reset() {
    instanceSlot().reset();
}

void Net::_internal() {
    _client = std::make_unique<QNetworkAccessManager>();
    _client->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    _baseUrl = AppSettings::serverBaseUrl();
}

bool Net::_isPublicAuthUrl(const QString& path) {
    for (const QString& p : publicPaths())
        if (path.contains(p))
            return true;
    return false;
}

void Net::_handleUnauthorized() {
    authToken.clear();
    if (onUnauthorized)
        onUnauthorized();
}

QByteArray Net::encodeForm(const QVariantMap& fields) {
    QByteArray out;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(it.key()) + '=' + QUrl::toPercentEncoding(fieldText(it.value()));
    }
    return out;
}

QCoro::Task<QJsonValue> Net::post(const QString& path, const QVariantMap& params,
                                  const std::optional<QVariantMap>& data) {
    return _getInstance()._doRequest(path, params, Method::post, data);
}

QCoro::Task<QJsonValue> Net::get(const QString& path, const QVariantMap& params) {
    return _getInstance()._doRequest(path, params, Method::get, std::nullopt);
}

QCoro::Task<QByteArray> Net::postRaw(const QString& path, const QVariantMap& params,
                                     const std::optional<QVariantMap>& data) {
    return _getInstance()._doRequestRaw(path, params, Method::post, data);
}

QCoro::Task<QJsonValue> Net::_doRequest(QString path, QVariantMap params, Method method,
                                        std::optional<QVariantMap> data) {
    const QString methodText = methodName(method);
    return guarded<QJsonValue>(path, methodText, [this, path, params, method, data, methodText] {
        return _send(path, params, method, data, methodText);
    });
}

QCoro::Task<QByteArray> Net::_doRequestRaw(QString path, QVariantMap params, Method method,
                                           std::optional<QVariantMap> data) {
    const QString methodText = methodName(method);
    return guarded<QByteArray>(path, methodText, [this, path, params, method, data, methodText] {
        return _sendRaw(path, params, method, data, methodText);
    });
}

QCoro::Task<Net::Transfer> Net::_transfer(QString path, QVariantMap params, Method method,
                                          std::optional<QVariantMap> data, QString methodText) {
    QElapsedTimer clock;
    clock.start();
    std::optional<QVariantMap> body = data; // the caller's map is never changed

    const bool hasToken = !authToken.isEmpty();
    if (!_isPublicAuthUrl(path) && !hasToken) {
        _handleUnauthorized();
        throw HttpException(401, QStringLiteral("请先登录"));
    }
    if (hasToken) {
        _tokenHeader = authToken;
        if (body) {
            if (!body->contains(QStringLiteral("token")))
                body->insert(QStringLiteral("token"), authToken);
        } else if (method == Method::post) {
            body = QVariantMap{{QStringLiteral("token"), authToken}};
        }
    } else {
        _tokenHeader.clear();
    }

    debugPrint(QStringLiteral("------请求信息------\napi: ") + path + QStringLiteral("\nparams: ") +
               mapText(LoggerUtil::maskSensitive(params)));
    if (data)
        debugPrint(QStringLiteral("------请求信息------\napi: body: ") +
                   mapText(LoggerUtil::maskSensitive(*data)));

    LoggerUtil::ApiArgs requestLog;
    if (!params.isEmpty())
        requestLog.params = params;
    requestLog.body = body;
    LoggerUtil::instance().api(path, methodText, requestLog);

    QUrl url(_baseUrl + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path));
    if (!params.isEmpty())
        url.setQuery(QString::fromLatin1(encodeForm(params)), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (!_tokenHeader.isEmpty())
        request.setRawHeader("token", _tokenHeader.toUtf8());

    TimeoutState timeout;
    QTimer timer;
    timer.setSingleShot(true);
    std::unique_ptr<QNetworkReply> reply;
    if (method == Method::get) {
        reply.reset(_client->get(request));
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply.reset(_client->post(request, body ? encodeForm(*body) : QByteArray()));
    }
    QNetworkReply* raw = reply.get();
    // Qt does not tell when the connection is up (it reports the sent request only together with the
    // answer), so one idle limit covers connecting and receiving: the transfer fails when nothing
    // has moved for the receive time-out.
    QObject::connect(&timer, &QTimer::timeout, raw, [raw, &timeout] {
        timeout.timedOut = true;
        raw->abort();
    });
    timeout.text = QStringLiteral("请求超时");
    timer.start(_receiveTimeoutMs);
    auto progressed = [this, &timer] { timer.start(_receiveTimeoutMs); };
    QObject::connect(raw, &QNetworkReply::uploadProgress, raw, progressed);
    QObject::connect(raw, &QNetworkReply::downloadProgress, raw, progressed);

    co_await reply.get();
    timer.stop();

    const qint64 duration = clock.elapsed();
    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttr.isValid() ? statusAttr.toInt() : -1;
    const QString reason = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    const QByteArray bytes = raw->readAll();

    debugPrint(QStringLiteral("------返回状态------") + QString::number(status) + QStringLiteral(" // ") +
               reason);
    debugPrint(QStringLiteral("------返回数据------\n") + maskTokenInBody(QString::fromUtf8(bytes)));

    if (timeout.timedOut)
        throw std::runtime_error(timeout.text.toStdString());
    if (raw->error() != QNetworkReply::NoError)
        throw std::runtime_error(raw->errorString().toStdString());
    if (status != 200) {
        logResult(path, methodText, status, std::nullopt,
                  reason.isEmpty() ? QStringLiteral("Request Failed") : reason, duration);
        throw HttpException(status, reason.isEmpty() ? QStringLiteral("Unkown Exception") : reason);
    }

    co_return Transfer{status, bytes, duration};
}

void Net::_checkEnvelope(const QString& path, const QString& methodText, const Transfer& transfer,
                         const BaseModel& envelope) {
    logResult(path, methodText, transfer.status,
              envelope.code == 1 ? std::optional<QString>(QStringLiteral("成功")) : envelope.msg,
              std::nullopt, transfer.durationMs);

    if (envelope.code == 1)
        return;
    if (envelope.code == 401)
        _handleUnauthorized();
    logResult(path, methodText, envelope.code, std::nullopt,
              envelope.msg.value_or(QStringLiteral("Unknown Error")), transfer.durationMs);
    throw HttpException(envelope.code, envelope.msg.value_or(QStringLiteral("Unkown Exception")));
}

QCoro::Task<QJsonValue> Net::_send(QString path, QVariantMap params, Method method,
                                   std::optional<QVariantMap> data, QString methodText) {
    const Transfer transfer =
        co_await _transfer(path, std::move(params), method, std::move(data), methodText);
    const BaseModel envelope = BaseModel::fromBytes(transfer.body);
    _checkEnvelope(path, methodText, transfer, envelope);
    co_return envelope.data;
}

QCoro::Task<QByteArray> Net::_sendRaw(QString path, QVariantMap params, Method method,
                                      std::optional<QVariantMap> data, QString methodText) {
    Transfer transfer = co_await _transfer(path, std::move(params), method, std::move(data), methodText);
    // Only the envelope is read here; the caller reads `data` from the same bytes.
    _checkEnvelope(path, methodText, transfer, question_reply::readEnvelope(transfer.body));
    co_return std::move(transfer.body);
}
