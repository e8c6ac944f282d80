#include "services/net.h"

#include "models/question_reply_reader.h"
#include "models/reply_envelope.h"
#include "services/local_bank.h"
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
#include <algorithm>

namespace {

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
    // A page of questions holds no token: the expression need not walk half a megabyte to find none.
    if (!body.contains(QLatin1String("\"token\"")))
        return body;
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

// Why a transfer that heard nothing for too long was cut short, in the learner's language.
QString timedOutText() {
    //% "请求超时"
    return qtTrId("net_timed_out");
}

QString tooLargeText(qint64 maxBytes) {
    //% "服务器回复过大（超过 %1 MB）"
    return qtTrId("net_reply_too_large").arg(maxBytes / (1024 * 1024));
}

// The server gave no answer at all: the connection failed or the reply timed out before a status came.
struct NoAnswer : std::runtime_error {
    using std::runtime_error::runtime_error;
};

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
    } catch (const NoAnswer& e) {
        const QString text = QString::fromUtf8(e.what());
        logResult(path, methodText, std::nullopt, std::nullopt, text, clock.elapsed());
        throw HttpException::unreachable(text);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("unknown error");
    }
    logResult(path, methodText, std::nullopt, std::nullopt, *failure, clock.elapsed());
    throw HttpException(-1, *failure);
}

// Replies are deleted from the event loop: a reply resumes the coroutine that awaits it from inside its
// own finished() emission, and deleting it there would pull the object from under Qt.
struct DeleteLater {
    void operator()(QObject* object) const {
        if (object)
            object->deleteLater();
    }
};
} // namespace

Net::Net() {
    configure();
}

Net& Net::instance() {
    static Net net;
    return net;
}

void Net::reset() {
    Net& net = instance();
    net._session.clear();
    net._receiveTimeoutMs = kReceiveTimeoutMs;
    net._maxReplyBytes = kMaxReplyBytes;
    net._reachable = true;
    net._unreachableSince = {};
    net.configure();
}

void Net::configure() {
    _client = std::make_unique<QNetworkAccessManager>();
    _baseUrl = AppSettings::serverBaseUrl();
}

bool Net::isPublicPath(const QString& path) {
    for (const QString& p : publicPaths())
        if (path.contains(p))
            return true;
    return false;
}

bool Net::sameOrigin(const QUrl& base, const QUrl& target) {
    const auto defaultPort = [](const QUrl& url) {
        return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
    };
    return base.scheme().compare(target.scheme(), Qt::CaseInsensitive) == 0 &&
           base.host().compare(target.host(), Qt::CaseInsensitive) == 0 &&
           defaultPort(base) == defaultPort(target);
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
    return instance().answerJson(path, params, Method::post, data);
}

QCoro::Task<QJsonValue> Net::get(const QString& path, const QVariantMap& params) {
    return instance().answerJson(path, params, Method::get, std::nullopt);
}

QCoro::Task<QByteArray> Net::postRaw(const QString& path, const QVariantMap& params,
                                     const std::optional<QVariantMap>& data) {
    return instance().answerRaw(path, params, Method::post, data, true);
}

QCoro::Task<QByteArray> Net::postRawToServer(const QString& path, const QVariantMap& params,
                                             const std::optional<QVariantMap>& data) {
    return instance().answerRaw(path, params, Method::post, data, false);
}

bool Net::isKeptPath(const QString& path) {
    static const QStringList kept = {
        QStringLiteral("/api/pcsettingapi/getSettings"),
        QStringLiteral("/api/index/flutterConfig"),
        QStringLiteral("/api/user/userSession"),
        QStringLiteral("/api/index/examlogs"),
        QStringLiteral("/api/manfenxuexiapi/"),
        QStringLiteral("/api/zhuxiaohuifuapi/"),
        QStringLiteral("/api/sanliapi/"),
        QStringLiteral("/api/jiaotongtubiaoapi/"),
    };
    return std::any_of(kept.cbegin(), kept.cend(), [&path](const QString& p) { return path.startsWith(p); });
}

void Net::noteReachable(bool reachable) {
    if (reachable == _reachable)
        return;
    _reachable = reachable;
    _unreachableSince = reachable ? QDateTime() : QDateTime::currentDateTime();
    debugPrint(reachable ? QStringLiteral("🟢 题库服务器已连接")
                         : QStringLiteral("🔴 无法连接题库服务器，离线学习"));
    emit reachabilityChanged(reachable);
}

std::optional<QByteArray> Net::localAnswer(const QString& path, const QVariantMap& fields) const {
    // Bank questions come from a complete local bank without asking (signed in only, as on the server).
    if (!_session.hasToken())
        return std::nullopt;
    std::optional<QByteArray> local = LocalBank::current().answer(path, fields);
    if (local)
        debugPrint(QStringLiteral("本地题库: ") + path);
    return local;
}

void Net::noteAnswered(const QString& path, const QVariantMap& fields, const QByteArray& envelope) {
    noteReachable(true);
    if (isKeptPath(path))
        LocalBank::current().keepReply(path, fields, envelope);
}

std::optional<QByteArray> Net::keptAfter(const HttpException& failure, const QString& path,
                                         const QVariantMap& fields) {
    // No answer at all, or the server's "try again later": the learner is offline as far as study goes.
    const bool offline = failure.serverUnreachable || failure.errCode == 503;
    noteReachable(!offline);
    if (!offline || !isKeptPath(path))
        return std::nullopt;
    std::optional<QByteArray> kept = LocalBank::current().keptReply(path, fields);
    if (kept)
        debugPrint(QStringLiteral("离线，使用上次的回答: ") + path);
    return kept;
}

QCoro::Task<QByteArray> Net::answerRaw(QString path, QVariantMap params, Method method,
                                       std::optional<QVariantMap> data, bool localFirst) {
    const QVariantMap fields = data ? *data : params;
    if (localFirst)
        if (std::optional<QByteArray> local = localAnswer(path, fields))
            co_return std::move(*local);
    std::optional<HttpException> failure;
    try {
        QByteArray bytes = co_await requestRaw(path, params, method, data);
        noteAnswered(path, fields, bytes);
        co_return bytes;
    } catch (const HttpException& e) {
        failure = e;
    }
    if (std::optional<QByteArray> kept = keptAfter(*failure, path, fields))
        co_return std::move(*kept);
    throw *failure;
}

QCoro::Task<QJsonValue> Net::answerJson(QString path, QVariantMap params, Method method,
                                        std::optional<QVariantMap> data) {
    const QVariantMap fields = data ? *data : params;
    if (std::optional<QByteArray> local = localAnswer(path, fields))
        co_return ReplyEnvelope::fromBytes(*local).data;
    std::optional<HttpException> failure;
    try {
        QJsonValue value = co_await request(path, params, method, data);
        const QJsonObject envelope{{QStringLiteral("code"), 1},
                                   {QStringLiteral("msg"), QStringLiteral("ok")},
                                   {QStringLiteral("time"), QStringLiteral("0")},
                                   {QStringLiteral("data"), value}};
        noteAnswered(path, fields, QJsonDocument(envelope).toJson(QJsonDocument::Compact));
        co_return value;
    } catch (const HttpException& e) {
        failure = e;
    }
    if (std::optional<QByteArray> kept = keptAfter(*failure, path, fields))
        co_return ReplyEnvelope::fromBytes(*kept).data;
    throw *failure;
}

QCoro::Task<QJsonValue> Net::request(QString path, QVariantMap params, Method method,
                                     std::optional<QVariantMap> data) {
    const QString methodText = methodName(method);
    return guarded<QJsonValue>(path, methodText, [this, path, params, method, data, methodText] {
        return send(path, params, method, data, methodText);
    });
}

QCoro::Task<QByteArray> Net::requestRaw(QString path, QVariantMap params, Method method,
                                        std::optional<QVariantMap> data) {
    const QString methodText = methodName(method);
    return guarded<QByteArray>(path, methodText, [this, path, params, method, data, methodText] {
        return sendRaw(path, params, method, data, methodText);
    });
}

namespace {
// The request for `path` on the server at `baseUrl`, with the query and the token header.
QNetworkRequest requestFor(const QString& baseUrl, const QString& path, const QVariantMap& params,
                           const QString& token) {
    QUrl url(baseUrl + (path.startsWith(QLatin1Char('/')) ? path.mid(1) : path));
    if (!params.isEmpty())
        url.setQuery(QString::fromLatin1(Net::encodeForm(params)), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("token", token.toUtf8());
    // Every redirect is looked at: the token travels in the headers (and, on 307/308, in the body),
    // so only redirects that stay on the configured server are followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);

    return request;
}

// Limits a running reply: `interrupt` cuts it short when nothing has moved for `idleMs`, when it grows past
// `maxBytes`, or when it is redirected off the configured server. Returns the idle timer (the reply's).
QTimer* watchReply(QNetworkReply* raw, const QUrl& base, int idleMs, qint64 maxBytes,
                   const std::function<void(const QString&)>& interrupt) {
    // Qt does not tell when the connection is up (it reports the sent request only together with the
    // answer), so one idle limit covers connecting and receiving: the transfer fails when nothing
    // has moved for the receive time-out. The timer belongs to the reply and goes with it.
    auto* idle = new QTimer(raw);
    idle->setSingleShot(true);
    QObject::connect(idle, &QTimer::timeout, raw, [interrupt] { interrupt(timedOutText()); });
    idle->start(idleMs);
    QObject::connect(raw, &QNetworkReply::uploadProgress, idle, [idle, idleMs] { idle->start(idleMs); });
    QObject::connect(raw, &QNetworkReply::downloadProgress, idle,
                     [idle, idleMs, maxBytes, interrupt](qint64 received, qint64 total) {
                         idle->start(idleMs);
                         if (received > maxBytes || total > maxBytes)
                             interrupt(tooLargeText(maxBytes));
                     });
    QObject::connect(raw, &QNetworkReply::redirected, raw, [raw, base, interrupt](const QUrl& target) {
        const QUrl resolved = raw->url().resolved(target);
        if (Net::sameOrigin(base, resolved))
            emit raw->redirectAllowed();
        else
            //% "服务器把请求转到了其他地址（%1），已拒绝"
            interrupt(qtTrId("net_redirect_refused").arg(resolved.host()));
    });

    return idle;
}

} // namespace

QCoro::Task<Net::Transfer> Net::transfer(QString path, QVariantMap params, Method method,
                                         std::optional<QVariantMap> data, QString methodText) {
    QElapsedTimer clock;
    clock.start();
    std::optional<QVariantMap> body = data; // the caller's map is never changed

    const QString token = _session.token();
    if (!isPublicPath(path) && token.isEmpty()) {
        _session.expire();
        //% "请先登录"
        throw HttpException(401, qtTrId("login_error_signed_out"));
    }
    if (!token.isEmpty()) {
        if (body) {
            if (!body->contains(QStringLiteral("token")))
                body->insert(QStringLiteral("token"), token);
        } else if (method == Method::post) {
            body = QVariantMap{{QStringLiteral("token"), token}};
        }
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

    const QUrl base(_baseUrl);
    QNetworkRequest request = requestFor(_baseUrl, path, params, token);

    std::unique_ptr<QNetworkReply, DeleteLater> reply;
    if (method == Method::get) {
        reply.reset(_client->get(request));
    } else {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QStringLiteral("application/x-www-form-urlencoded"));
        reply.reset(_client->post(request, body ? encodeForm(*body) : QByteArray()));
    }
    QNetworkReply* raw = reply.get();

    // Why the transfer was cut short (empty while it runs normally). Shared with the handlers below,
    // which live as long as the reply, not as long as this frame.
    auto interruption = std::make_shared<QString>();
    // Aborts are queued: an abort finishes the reply at once, which resumes this coroutine and ends
    // it while the signal that asked for the abort is still being delivered.
    const auto interrupt = [raw, interruption](const QString& why) {
        if (!interruption->isEmpty())
            return;
        *interruption = why;
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };

    QTimer* idle = watchReply(raw, base, _receiveTimeoutMs, _maxReplyBytes, interrupt);
    const qint64 maxBytes = _maxReplyBytes;

    co_await raw;
    idle->stop();

    const qint64 duration = clock.elapsed();
    const QVariant statusAttr = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttr.isValid() ? statusAttr.toInt() : -1;
    const QString reason = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    if (!interruption->isEmpty()) {
        if (status == -1 && *interruption == timedOutText())
            throw NoAnswer(interruption->toStdString());
        throw std::runtime_error(interruption->toStdString());
    }
    const QByteArray bytes = raw->read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        throw std::runtime_error(tooLargeText(maxBytes).toStdString());

    debugPrint(QStringLiteral("------返回状态------") + QString::number(status) + QStringLiteral(" // ") +
               reason);
    debugPrint(QStringLiteral("------返回数据------\n") + maskTokenInBody(QString::fromUtf8(bytes)));

    // The server, or the proxy in front of it, asks to try again later: the learner is told so in plain
    // words rather than with the transport's text.
    if (status == 503) {
        logResult(path, methodText, status, std::nullopt, reason, duration);
        //% "服务器暂时不可用，请稍后再试"
        throw HttpException(503, qtTrId("net_unavailable"));
    }
    if (raw->error() != QNetworkReply::NoError) {
        if (status == -1)
            throw NoAnswer(raw->errorString().toStdString());
        throw std::runtime_error(raw->errorString().toStdString());
    }
    if (status != 200) {
        logResult(path, methodText, status, std::nullopt,
                  reason.isEmpty() ? QStringLiteral("Request Failed") : reason, duration);
        throw HttpException(status, reason.isEmpty() ? QStringLiteral("Unkown Exception") : reason);
    }

    co_return Transfer{status, bytes, duration};
}

void Net::checkEnvelope(const QString& path, const QString& methodText, const Transfer& transfer,
                        const ReplyEnvelope& envelope) {
    logResult(path, methodText, transfer.status,
              envelope.code == 1 ? std::optional<QString>(QStringLiteral("成功")) : envelope.msg,
              std::nullopt, transfer.durationMs);

    if (envelope.code == 1)
        return;
    if (envelope.code == 401)
        _session.expire();
    logResult(path, methodText, envelope.code, std::nullopt,
              envelope.msg.value_or(QStringLiteral("Unknown Error")), transfer.durationMs);
    throw HttpException(envelope.code, envelope.msg.value_or(QStringLiteral("Unkown Exception")));
}

QCoro::Task<QJsonValue> Net::send(QString path, QVariantMap params, Method method,
                                  std::optional<QVariantMap> data, QString methodText) {
    const Transfer done = co_await transfer(path, std::move(params), method, std::move(data), methodText);
    const ReplyEnvelope envelope = ReplyEnvelope::fromBytes(done.body);
    checkEnvelope(path, methodText, done, envelope);
    co_return envelope.data;
}

QCoro::Task<QByteArray> Net::sendRaw(QString path, QVariantMap params, Method method,
                                     std::optional<QVariantMap> data, QString methodText) {
    Transfer done = co_await transfer(path, std::move(params), method, std::move(data), methodText);
    // Only the envelope is read here; the caller reads `data` from the same bytes.
    checkEnvelope(path, methodText, done, question_reply::readEnvelope(done.body));
    co_return std::move(done.body);
}
