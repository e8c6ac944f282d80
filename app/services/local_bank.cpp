#include "services/local_bank.h"

#include "services/http_exception.h"
#include "services/net.h"
#include "utils/logger_util.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <random>
#include <stdexcept>

QString BankScope::key() const {
    return lang + QLatin1Char('|') + QString::number(exam) + QLatin1Char('|') + car;
}

namespace {

const char* const kTables[] = {
    // The complete bank of each scope: which generation (the server's revision) answers.
    "CREATE TABLE IF NOT EXISTS banks (scope TEXT PRIMARY KEY, revision INTEGER NOT NULL, "
    "questions INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
    // A download under way or cut short: the generation it writes and the next page to ask.
    "CREATE TABLE IF NOT EXISTS downloads (scope TEXT PRIMARY KEY, revision INTEGER NOT NULL, "
    "next_page INTEGER NOT NULL, stored INTEGER NOT NULL, total INTEGER NOT NULL)",
    // Questions in bank order; `record` is the server's question record as it arrived.
    "CREATE TABLE IF NOT EXISTS questions (scope TEXT NOT NULL, revision INTEGER NOT NULL, "
    "pos INTEGER NOT NULL, id INTEGER NOT NULL, type TEXT NOT NULL, cate TEXT NOT NULL, "
    "image INTEGER NOT NULL, record TEXT NOT NULL, PRIMARY KEY (scope, revision, pos))",
    "CREATE INDEX IF NOT EXISTS questions_by_id ON questions (scope, revision, id)",
    "CREATE TABLE IF NOT EXISTS selected (scope TEXT NOT NULL, revision INTEGER NOT NULL, "
    "id INTEGER NOT NULL, PRIMARY KEY (scope, revision, id))",
    "CREATE TABLE IF NOT EXISTS replies (key TEXT PRIMARY KEY, body BLOB NOT NULL, "
    "stored_at INTEGER NOT NULL)",
};

const QString kQuestionsPath = QStringLiteral("/api/index/flutterQuestions");
const QString kSelectedPath = QStringLiteral("/api/qutyarapi/getJingxuanQuestions");
const QString kCategoryPath = QStringLiteral("/api/qutyarapi/getLeimuQuestions");
const QString kExamPath = QStringLiteral("/api/index/flutterExam");
const QString kRevisionPath = QStringLiteral("/api/index/bankRevision");

// A bank without a revision from the server (one that does not know the revision path) is fetched
// again once it is this old.
constexpr qint64 kUnrevisedMaxAgeMs = 24LL * 3600 * 1000;

QString uniqueConnectionName() {
    static std::atomic<quint64> next{0};
    return QStringLiteral("local_bank_%1").arg(++next);
}

std::mt19937& rng() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

QString text(const QVariantMap& fields, const char* key) {
    return fields.value(QLatin1String(key)).toString().trimmed();
}

std::optional<int> wholeNumber(const QVariantMap& fields, const char* key, int fallback) {
    const QVariant v = fields.value(QLatin1String(key));
    if (!v.isValid() || v.toString().trimmed().isEmpty())
        return fallback;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// The scope a request names, as the server reads it; none when the server would refuse the request
// (it then answers the refusal itself).
std::optional<BankScope> scopeOf(const QVariantMap& fields) {
    BankScope s;
    s.car = text(fields, "car");
    const std::optional<int> exam = wholeNumber(fields, "exam", 0);
    QString lang = text(fields, "lang").toLower();
    if (lang.isEmpty() || lang == QLatin1String("cn"))
        lang = QStringLiteral("zh");
    if (s.car.isEmpty() || !exam || *exam < 1 || *exam > 4 ||
        (lang != QLatin1String("zh") && lang != QLatin1String("ug")))
        return std::nullopt;
    s.exam = *exam;
    s.lang = lang;
    return s;
}

bool truthy(const QString& v) {
    const QString l = v.trimmed().toLower();
    return l == QLatin1String("1") || l == QLatin1String("true") || l == QLatin1String("yes");
}

QByteArray envelope(const QByteArray& data) {
    return QByteArrayLiteral("{\"code\":1,\"msg\":\"ok\",\"time\":\"") +
           QByteArray::number(QDateTime::currentSecsSinceEpoch()) + QByteArrayLiteral("\",\"data\":") + data +
           '}';
}

QByteArray joined(const QList<QByteArray>& records) {
    QByteArray out = "[";
    for (qsizetype i = 0; i < records.size(); ++i) {
        if (i)
            out += ',';
        out += records[i];
    }
    return out + ']';
}

QByteArray listReply(const QList<QByteArray>& all, int limit, int page) {
    const qsizetype begin = std::min<qint64>(all.size(), qint64(page - 1) * limit);
    const qsizetype end = std::min<qint64>(all.size(), qint64(begin) + limit);
    return envelope("{\"list\":" + joined(all.mid(begin, end - begin)) +
                    ",\"total\":" + QByteArray::number(all.size()) + ",\"page\":" + QByteArray::number(page) +
                    ",\"limit\":" + QByteArray::number(limit) + '}');
}

// The key a kept reply is stored under: the request and whose session asked (a digest of the token,
// never the token), so one learner's answers are never given to another.
QString replyKey(const QString& path, const QVariantMap& fields) {
    QByteArray material = path.toUtf8();
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (it.key() == QLatin1String("token"))
            continue;
        material += '\n' + it.key().toUtf8() + '=' + it.value().toString().toUtf8();
    }
    material +=
        "\ntoken=" + QCryptographicHash::hash(Net::session().token().toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(QCryptographicHash::hash(material, QCryptographicHash::Sha256).toHex());
}

// Renames the file and its log companions out of the way; returns the new name of the main file.
QString setAside(const QString& path) {
    const QString target = path + QStringLiteral(".damaged-") +
                           QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    QFile::rename(path, target);
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion) && !QFile::rename(companion, target + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    return target;
}

// One record of a page as stored: its id, type, category and whether it has a picture.
struct StoredQuestion {
    int id = 0;
    QString type;
    QString cate;
    bool image = false;
    QByteArray record;
};

QString looseText(const QJsonValue& v) {
    if (v.isString())
        return v.toString().trimmed();
    if (v.isDouble())
        return QString::number(qint64(v.toDouble()));
    return {};
}

} // namespace

// ---------------------------------------------------------------- opening

LocalBank::LocalBank(QString path, QObject* parent)
    : QObject(parent), _path(std::move(path)), _connection(uniqueConnectionName()) {
    qRegisterMetaType<BankScope>();
    QDir().mkpath(QFileInfo(_path).absolutePath());
    _open = openFile();
    if (!_open && QFileInfo::exists(_path)) {
        QSqlDatabase::removeDatabase(_connection);
        _setAside = setAside(_path);
        debugPrint(QStringLiteral("本地题库已损坏，已移到 ") + _setAside + QStringLiteral("，重新下载"));
        _open = openFile();
    }
    if (!_open)
        debugPrint(QStringLiteral("无法打开本地题库: ") + _path);
}

LocalBank::~LocalBank() {
    {
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(_connection);
}

bool LocalBank::openFile() {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connection);
        db.setDatabaseName(_path);
        if (db.open()) {
            QSqlQuery q(db);
            // A file that is not a database fails here; a damaged one fails the check.
            if (q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                q.exec(QStringLiteral("PRAGMA synchronous=NORMAL")) &&
                q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() &&
                q.value(0).toString() == QLatin1String("ok")) {
                q.finish();
                if (createSchema())
                    return true;
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(_connection);
    return false;
}

bool LocalBank::createSchema() {
    QSqlDatabase db = QSqlDatabase::database(_connection, false);
    QSqlQuery q(db);
    for (const char* statement : kTables)
        if (!q.exec(QString::fromLatin1(statement)))
            return false;
    return true;
}

LocalBank& LocalBank::current() {
    static QPointer<LocalBank> bank;
    const QString wanted = pathForServer(Net::instance().baseUrl());
    if (!bank || bank->path() != wanted) {
        delete bank.data();
        bank = new LocalBank(wanted, QCoreApplication::instance());
    }
    return *bank;
}

QString LocalBank::pathForServer(const QString& baseUrl) {
    const QByteArray digest =
        QCryptographicHash::hash(baseUrl.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/bank/") +
           QString::fromLatin1(digest) + QStringLiteral(".sqlite");
}

// ---------------------------------------------------------------- state

LocalBank::Status LocalBank::status(const BankScope& scope) const {
    Status s;
    if (!_open)
        return s;
    QSqlQuery q(QSqlDatabase::database(_connection, false));
    q.prepare(QStringLiteral("SELECT revision, questions, updated_at FROM banks WHERE scope = ?"));
    q.addBindValue(scope.key());
    if (q.exec() && q.next()) {
        s.revision = q.value(0).toLongLong();
        s.questions = q.value(1).toInt();
        s.updatedAt = QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong());
        s.complete = true;
    }
    q.finish();
    q.prepare(QStringLiteral("SELECT stored, total FROM downloads WHERE scope = ?"));
    q.addBindValue(scope.key());
    if (q.exec() && q.next()) {
        s.downloaded = q.value(0).toInt();
        s.downloadTotal = q.value(1).toInt();
    }
    s.downloading = isRefreshing(scope);
    return s;
}

qint64 LocalBank::diskBytes() const {
    qint64 total = 0;
    for (const char* suffix : {"", "-wal", "-shm"})
        total += QFileInfo(_path + QLatin1String(suffix)).size();
    return total;
}

void LocalBank::clear() {
    if (_open) {
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        QSqlQuery q(db);
        db.transaction();
        for (const char* table : {"banks", "downloads", "questions", "selected", "replies"})
            q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        db.commit();
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        q.exec(QStringLiteral("VACUUM"));
    }
    emit cleared();
}

// ---------------------------------------------------------------- answering

namespace {
// The records of the complete bank of `scope` whose row passes `where` (SQL over type, cate, image),
// in bank order.
QList<QByteArray> records(const QString& connection, const QString& scope, qint64 revision,
                          const QString& where = {}, const QVariantList& binds = {}) {
    QList<QByteArray> out;
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT record FROM questions WHERE scope = ? AND revision = ?") +
              (where.isEmpty() ? QString() : QStringLiteral(" AND ") + where) +
              QStringLiteral(" ORDER BY pos"));
    q.addBindValue(scope);
    q.addBindValue(revision);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (q.exec())
        while (q.next())
            out.append(q.value(0).toByteArray());
    return out;
}
} // namespace

std::optional<QByteArray> LocalBank::answer(const QString& path, const QVariantMap& fields) const {
    if (!_open)
        return std::nullopt;
    const bool questions = path == kQuestionsPath, selected = path == kSelectedPath,
               category = path == kCategoryPath, exam = path == kExamPath;
    if (!questions && !selected && !category && !exam)
        return std::nullopt;
    const std::optional<BankScope> scope = scopeOf(fields);
    if (!scope)
        return std::nullopt;
    const Status s = status(*scope);
    if (!s.complete)
        return std::nullopt;
    const QString key = scope->key();

    if (exam) {
        // The server's paper: up to 40 true/false, 60 single- and 20 multiple-choice questions, shuffled.
        QList<QByteArray> paper;
        for (const auto& [type, count] : {std::pair{2, 40}, std::pair{1, 60}, std::pair{3, 20}}) {
            QList<QByteArray> ofType =
                records(_connection, key, s.revision, QStringLiteral("type = ?"), {QString::number(type)});
            std::shuffle(ofType.begin(), ofType.end(), rng());
            paper += ofType.mid(0, count);
        }
        std::shuffle(paper.begin(), paper.end(), rng());
        return envelope(joined(paper));
    }

    QString mode = text(fields, "mode").toLower();
    if (!text(fields, "bank").isEmpty())
        return std::nullopt; // a special bank's own records
    const std::optional<int> limitField = wholeNumber(fields, "limit", 200);
    const std::optional<int> page = wholeNumber(fields, "page", 1);
    if (!limitField || *limitField < 1 || !page || *page < 1)
        return std::nullopt;
    const int limit = std::min(*limitField, 1000);
    QList<QByteArray> list;
    bool shuffled = false;
    if (selected) {
        QSqlQuery q(QSqlDatabase::database(_connection, false));
        q.prepare(
            QStringLiteral("SELECT q.record FROM questions q JOIN selected s ON s.scope = q.scope AND "
                           "s.revision = q.revision AND s.id = q.id WHERE q.scope = ? AND q.revision = ? "
                           "ORDER BY q.pos"));
        q.addBindValue(key);
        q.addBindValue(s.revision);
        if (q.exec())
            while (q.next())
                list.append(q.value(0).toByteArray());
        shuffled = true;
    } else if (category) {
        const std::optional<int> leimu = wholeNumber(fields, "leimu", -1);
        if (!leimu || *leimu < 0)
            return std::nullopt;
        list = records(_connection, key, s.revision, QStringLiteral("cate = ?"), {QString::number(*leimu)});
    } else {
        if (mode.isEmpty())
            mode = QStringLiteral("order");
        if (mode == QLatin1String("order"))
            list = records(_connection, key, s.revision);
        else if (mode == QLatin1String("random"))
            list = records(_connection, key, s.revision), shuffled = true;
        else if (mode == QLatin1String("danxuan"))
            list = records(_connection, key, s.revision, QStringLiteral("type = '1'"));
        else if (mode == QLatin1String("panduan"))
            list = records(_connection, key, s.revision, QStringLiteral("type = '2'"));
        else if (mode == QLatin1String("duoxuan"))
            list = records(_connection, key, s.revision, QStringLiteral("type = '3'"));
        else if (mode == QLatin1String("pic"))
            list = records(_connection, key, s.revision, QStringLiteral("image = 1"));
        else
            return std::nullopt; // the learner's own lists, or a mode the server will refuse
        if (truthy(text(fields, "countOnly")))
            return envelope("{\"total\":" + QByteArray::number(list.size()) + '}');
    }
    if (shuffled)
        std::shuffle(list.begin(), list.end(), rng());
    return listReply(list, limit, *page);
}

QList<QByteArray> LocalBank::questionsById(const BankScope& scope, const QList<int>& ids) const {
    QList<QByteArray> out;
    const Status s = status(scope);
    if (!s.complete)
        return out;
    QSqlQuery q(QSqlDatabase::database(_connection, false));
    q.prepare(
        QStringLiteral("SELECT record FROM questions WHERE scope = ? AND revision = ? AND id = ? LIMIT 1"));
    for (int id : ids) {
        q.addBindValue(scope.key());
        q.addBindValue(s.revision);
        q.addBindValue(id);
        if (q.exec() && q.next())
            out.append(q.value(0).toByteArray());
        q.finish();
    }
    return out;
}

// ---------------------------------------------------------------- kept replies

void LocalBank::keepReply(const QString& path, const QVariantMap& fields, const QByteArray& body) {
    if (!_open)
        return;
    QSqlQuery q(QSqlDatabase::database(_connection, false));
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO replies (key, body, stored_at) VALUES (?, ?, ?)"));
    q.addBindValue(replyKey(path, fields));
    q.addBindValue(body);
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    q.exec();
}

std::optional<QByteArray> LocalBank::keptReply(const QString& path, const QVariantMap& fields) const {
    if (!_open)
        return std::nullopt;
    QSqlQuery q(QSqlDatabase::database(_connection, false));
    q.prepare(QStringLiteral("SELECT body FROM replies WHERE key = ?"));
    q.addBindValue(replyKey(path, fields));
    if (q.exec() && q.next())
        return q.value(0).toByteArray();
    return std::nullopt;
}

// ---------------------------------------------------------------- refreshing

namespace {
QVariantMap scopeFields(const BankScope& scope) {
    return {{QStringLiteral("car"), scope.car},
            {QStringLiteral("exam"), scope.exam},
            {QStringLiteral("lang"), scope.lang}};
}

QVariantMap pageRequest(const BankScope& scope, int page, int limit, const QString& mode) {
    QVariantMap fields = scopeFields(scope);
    fields.insert(QStringLiteral("mode"), mode);
    fields.insert(QStringLiteral("page"), page);
    fields.insert(QStringLiteral("limit"), limit);
    return fields;
}

// The questions of one page and the server's total; throws on a reply this version cannot read.
std::pair<QList<StoredQuestion>, int> readPage(const QByteArray& reply) {
    const QJsonObject root = QJsonDocument::fromJson(reply).object();
    const QJsonObject data = root.value(QLatin1String("data")).toObject();
    const QJsonValue list = data.value(QLatin1String("list"));
    if (!list.isArray())
        throw std::runtime_error("page without a list");
    QList<StoredQuestion> out;
    for (const QJsonValue& item : list.toArray()) {
        const QJsonObject o = item.toObject();
        bool ok = false;
        const int id = looseText(o.value(QLatin1String("id"))).toInt(&ok);
        if (!ok || id <= 0)
            continue;
        StoredQuestion q;
        q.id = id;
        q.type = looseText(o.value(QLatin1String("type")));
        q.cate = looseText(o.value(QLatin1String("cate")));
        q.image = !looseText(o.value(QLatin1String("image"))).isEmpty();
        q.record = QJsonDocument(o).toJson(QJsonDocument::Compact);
        out.append(std::move(q));
    }
    return {std::move(out), int(data.value(QLatin1String("total")).toDouble(-1))};
}
} // namespace

QCoro::Task<bool> LocalBank::refresh(BankScope scope) {
    QPointer<LocalBank> self(this);
    if (!_open || !scope.isValid())
        co_return false;
    const QString key = scope.key();
    if (_running.contains(key)) {
        // One download per scope: wait for the one running.
        bool ok = false;
        while (self && _running.contains(key)) {
            const auto [done, result] = co_await qCoro(this, &LocalBank::refreshed);
            if (done == scope)
                ok = result;
        }
        co_return ok;
    }
    _running.insert(key);
    bool ok = false;
    try {
        qint64 revision = 0;
        bool answered = false;
        try {
            const QJsonValue data = co_await Net::post(kRevisionPath, {}, scopeFields(scope));
            revision = qint64(data.toObject().value(QLatin1String("revision")).toDouble(0));
            answered = true;
        } catch (const HttpException& e) {
            // A server without the path answers an error: its bank is taken as unrevised.
            if (e.serverUnreachable || e.errCode == 401 || e.errCode == 503)
                throw;
        }
        if (!self)
            co_return false;
        const Status now = status(scope);
        const bool stale = now.complete && now.revision == 0 && !answered &&
                           now.updatedAt.msecsTo(QDateTime::currentDateTime()) > kUnrevisedMaxAgeMs;
        if (now.complete && now.revision == revision && !stale) {
            ok = true;
        } else {
            ok = co_await download(scope, revision);
        }
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("本地题库更新失败: ") + errorDetailOf(e));
        ok = false;
    }
    if (!self)
        co_return false;
    _running.remove(key);
    emit refreshed(scope, ok);
    co_return ok;
}

QCoro::Task<bool> LocalBank::download(BankScope scope, qint64 revision) {
    QPointer<LocalBank> self(this);
    const QString key = scope.key();
    // Go on from where a cut download of the same revision stopped; anything else starts afresh.
    int page = 1, stored = 0, total = 0;
    {
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT revision, next_page, stored, total FROM downloads WHERE scope = ?"));
        q.addBindValue(key);
        if (q.exec() && q.next() && q.value(0).toLongLong() == revision) {
            page = q.value(1).toInt();
            stored = q.value(2).toInt();
            total = q.value(3).toInt();
        } else {
            q.finish();
            db.transaction();
            QSqlQuery del(db);
            // Generations of downloads that never finished go; the complete bank stays until replaced.
            for (const char* table : {"questions", "selected"}) {
                del.prepare(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                            QStringLiteral(" WHERE scope = ? AND revision NOT IN "
                                           "(SELECT revision FROM banks WHERE scope = ?)"));
                del.addBindValue(key);
                del.addBindValue(key);
                del.exec();
            }
            del.prepare(
                QStringLiteral("INSERT OR REPLACE INTO downloads (scope, revision, next_page, stored, "
                               "total) VALUES (?, ?, 1, 0, 0)"));
            del.addBindValue(key);
            del.addBindValue(revision);
            del.exec();
            db.commit();
        }
    }
    if (total > 0)
        emit progress(scope, std::clamp(stored * 100 / total, 0, 99));
    int pagesThisRun = 0;
    while (true) {
        if (_pageLimitForTest > 0 && pagesThisRun >= _pageLimitForTest)
            throw HttpException::unreachable(QStringLiteral("download stopped for the test"));
        // Signed out meanwhile: the bank is served to a signed-in learner only, and a request without a
        // session would sign out whoever signs in next. The next refresh goes on from this page.
        if (!Net::session().hasToken())
            throw std::runtime_error("signed out during the download");
        const QByteArray reply = co_await Net::postRawToServer(
            kQuestionsPath, {}, pageRequest(scope, page, kDownloadPage, QStringLiteral("order")));
        if (!self)
            co_return false;
        ++pagesThisRun;
        auto [questions, pageTotal] = readPage(reply);
        if (pageTotal >= 0)
            total = pageTotal;
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        db.transaction();
        QSqlQuery ins(db);
        ins.prepare(
            QStringLiteral("INSERT OR REPLACE INTO questions (scope, revision, pos, id, type, cate, image, "
                           "record) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const StoredQuestion& q : questions) {
            ins.addBindValue(key);
            ins.addBindValue(revision);
            ins.addBindValue(stored++);
            ins.addBindValue(q.id);
            ins.addBindValue(q.type);
            ins.addBindValue(q.cate);
            ins.addBindValue(q.image ? 1 : 0);
            ins.addBindValue(QString::fromUtf8(q.record));
            if (!ins.exec()) {
                db.rollback();
                throw std::runtime_error("cannot store a question: " + ins.lastError().text().toStdString());
            }
        }
        ins.prepare(
            QStringLiteral("UPDATE downloads SET next_page = ?, stored = ?, total = ? WHERE scope = ?"));
        ins.addBindValue(page + 1);
        ins.addBindValue(stored);
        ins.addBindValue(total);
        ins.addBindValue(key);
        ins.exec();
        if (!db.commit())
            throw std::runtime_error("cannot store a page of the bank");
        emit progress(scope, total > 0 ? std::clamp(stored * 100 / total, 0, 99) : 50);
        // A server that ignores `page` would be asked for ever: stop at the total or an empty page.
        if (questions.isEmpty() || stored >= total || page > total / kDownloadPage + 1)
            break;
        ++page;
    }
    // The selected set, one request: it names questions of the bank just stored.
    const QByteArray selectedReply = co_await Net::postRawToServer(
        kSelectedPath, {}, pageRequest(scope, 1, 1000, QStringLiteral("random")));
    if (!self)
        co_return false;
    const QList<StoredQuestion> selected = readPage(selectedReply).first;
    {
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM selected WHERE scope = ? AND revision = ?"));
        q.addBindValue(key);
        q.addBindValue(revision);
        q.exec();
        q.prepare(QStringLiteral("INSERT OR IGNORE INTO selected (scope, revision, id) VALUES (?, ?, ?)"));
        for (const StoredQuestion& s : selected) {
            q.addBindValue(key);
            q.addBindValue(revision);
            q.addBindValue(s.id);
            q.exec();
        }
        db.commit();
    }
    finishDownload(scope, revision, stored);
    emit progress(scope, 100);
    co_return true;
}

void LocalBank::finishDownload(const BankScope& scope, qint64 revision, int total) {
    // The new generation replaces the old one in one step; rows of any other generation go.
    const QString key = scope.key();
    QSqlDatabase db = QSqlDatabase::database(_connection, false);
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO banks (scope, revision, questions, updated_at) "
                             "VALUES (?, ?, ?, ?)"));
    q.addBindValue(key);
    q.addBindValue(revision);
    q.addBindValue(total);
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    q.exec();
    for (const char* table : {"questions", "selected"}) {
        q.prepare(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                  QStringLiteral(" WHERE scope = ? AND revision <> ?"));
        q.addBindValue(key);
        q.addBindValue(revision);
        q.exec();
    }
    q.prepare(QStringLiteral("DELETE FROM downloads WHERE scope = ?"));
    q.addBindValue(key);
    q.exec();
    db.commit();
    debugPrint(QStringLiteral("本地题库已更新: %1，%2 题，版本 %3").arg(key).arg(total).arg(revision));
}
