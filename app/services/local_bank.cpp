/*
 * Keeps question banks in an SQLite file and answers question requests from it in the server's own
 * JSON envelope. refresh() compares revisions and lets download() store the server's pages one by
 * one; finishDownload() then makes them the bank that status() reports as complete, so the old one
 * answers until that moment. answer() and questionsById() read through loaded(), which parses the
 * stored pages and keeps the result in memory. current() may delete the object while a coroutine
 * waits, so the coroutines test a QPointer to it after waiting.
 */
#include "services/local_bank.h"

#include "services/http_exception.h"
#include "services/image_loader.h"
#include "services/media_url.h"
#include "services/net.h"
#include "utils/async.h"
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
#include <functional>
#include <random>
#include <simdjson.h>
#include <stdexcept>

// The text form of a scope, used as key in the tables and in the maps held in memory: language zh,
// exam 1 and car C1 give "zh|1|C1". With another format, rows already stored would no longer be
// found.
QString BankScope::key() const {
    return lang + QLatin1Char('|') + QString::number(exam) + QLatin1Char('|') + car;
}

namespace {

// createSchema() runs these each time a file is opened, and IF NOT EXISTS leaves existing tables
// as they are. A changed column list here therefore does not reach a file that already has the
// table.
const char* const kTables[] = {
    // The complete bank of each scope: which generation (the server's revision) answers.
    "CREATE TABLE IF NOT EXISTS banks (scope TEXT PRIMARY KEY, revision INTEGER NOT NULL, "
    "questions INTEGER NOT NULL, updated_at INTEGER NOT NULL)",
    // A download under way or cut short: the generation it writes, its page size, the next page to ask.
    "CREATE TABLE IF NOT EXISTS bank_downloads (scope TEXT PRIMARY KEY, revision INTEGER NOT NULL, "
    "page_size INTEGER NOT NULL, next_page INTEGER NOT NULL, stored INTEGER NOT NULL, total INTEGER NOT "
    "NULL)",
    // The server's pages as they arrived (page 0: the selected set): one row a page, so storing a page
    // costs one write whatever it holds.
    "CREATE TABLE IF NOT EXISTS bank_pages (scope TEXT NOT NULL, revision INTEGER NOT NULL, "
    "page INTEGER NOT NULL, body BLOB NOT NULL, PRIMARY KEY (scope, revision, page))",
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

// Qt keeps connections in one process-wide registry by name, and adding a name that is in use
// drops the older connection. The counter gives two banks alive at the same time a name each,
// local_bank_1 and local_bank_2.
QString uniqueConnectionName() {
    static std::atomic<quint64> next{0};
    return QStringLiteral("local_bank_%1").arg(++next);
}

// One generator, seeded on first use and shared by the shuffles below. It has no lock, so the
// shuffles belong on one thread.
std::mt19937& rng() {
    static std::mt19937 gen{std::random_device{}()};
    return gen;
}

QString text(const QVariantMap& fields, const char* key) {
    return fields.value(QLatin1String(key)).toString().trimmed();
}

// Has three outcomes: a missing or blank field gives the fallback, a number gives itself, and
// other text such as "12a" gives none, on which scopeOf() and answer() decline the request.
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
    // A missing exam becomes 0, which the range test below refuses, so the field is in effect
    // required.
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

// `data` is inserted as it stands and must already be valid JSON. The result has the "data" member
// that readPage() also looks for in a server reply.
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

// Both ends are clamped to the list: with 450 records and a limit of 200, page 3 runs from 400 to
// 450, and page 4 from 450 to 450, an empty list that still reports a total of 450. The product is
// taken in 64 bits because a large page number times the limit would overflow an int.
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
    // QVariantMap iterates in key order, so the same fields give the same digest in whatever order
    // the caller filled them in. keepReply() and keptReply() both depend on this: with other
    // material, replies kept earlier are no longer found.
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
    // SQLite finds the log files by the main file's name. Left behind, they would lie beside the
    // new database made at the same path, so one that cannot be moved is deleted.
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
    // True exactly when imageUrl is not empty; the mode "pic" selects by it.
    bool image = false;
    QString imageUrl;
    QByteArray record;
};

// The questions of one page and the server's total; throws on a reply this version cannot read.
// `withRecords`: also each record's compact text (a download only counts and checks).
std::pair<QList<StoredQuestion>, int> readPage(const QByteArray& reply, bool withRecords = true) {
    // The parser owns the memory that the elements and string views point into, so what leaves
    // this function is copied into Qt types first.
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(reply.constData(), size_t(reply.size())).get(root) != simdjson::SUCCESS)
        throw std::runtime_error("page is not JSON");
    simdjson::dom::object data;
    simdjson::dom::array list;
    if (root["data"].get(data) != simdjson::SUCCESS || data["list"].get(list) != simdjson::SUCCESS)
        throw std::runtime_error("page without a list");
    // Accepts a field sent as a string or as a number: "2", 2 and 2.0 all become "2", so types and
    // categories can be compared as text. Null, booleans, arrays and objects become an empty text.
    const auto looseText = [](simdjson::dom::element e) -> QString {
        std::string_view text;
        if (e.get_string().get(text) == simdjson::SUCCESS)
            return QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
        int64_t n = 0;
        if (e.get_int64().get(n) == simdjson::SUCCESS)
            return QString::number(n);
        double d = 0;
        if (e.get_double().get(d) == simdjson::SUCCESS)
            return QString::number(qint64(d));
        return {};
    };
    QList<StoredQuestion> out;
    for (simdjson::dom::element item : list) {
        simdjson::dom::object o;
        if (item.get(o) != simdjson::SUCCESS)
            continue;
        bool ok = false;
        const int id = looseText(o["id"].value_unsafe()).toInt(&ok);
        // A record without a positive whole id is passed over and is no error, so a page may yield
        // fewer questions than the server put in it.
        if (o["id"].error() || !ok || id <= 0)
            continue;
        StoredQuestion q;
        q.id = id;
        if (!o["type"].error())
            q.type = looseText(o["type"].value_unsafe());
        if (!o["cate"].error())
            q.cate = looseText(o["cate"].value_unsafe());
        if (!o["image"].error())
            q.imageUrl = looseText(o["image"].value_unsafe());
        q.image = !q.imageUrl.isEmpty();
        if (withRecords) {
            const std::string record = simdjson::minify(item);
            q.record = QByteArray(record.data(), qsizetype(record.size()));
        }
        out.append(std::move(q));
    }
    // -1 tells download() that the page gave no readable total; it then keeps the one it had.
    int64_t total = -1;
    if (data["total"].get_int64().get(total) != simdjson::SUCCESS)
        total = -1;
    return {std::move(out), int(total)};
}
} // namespace

// ---------------------------------------------------------------- opening

namespace {
// A static inside a function is set up on first use, so the switch is ready even for a call made
// while other static objects are still being built.
bool& enabledFlag() {
    static bool enabled = true;
    return enabled;
}
} // namespace

void LocalBank::setEnabled(bool enabled) {
    enabledFlag() = enabled;
}

bool LocalBank::isEnabled() {
    return enabledFlag();
}

LocalBank::LocalBank(QString path, QObject* parent)
    : QObject(parent), _path(std::move(path)), _connection(uniqueConnectionName()) {
    // Lets a scope travel as a signal argument through queued connections.
    qRegisterMetaType<BankScope>();
    QDir().mkpath(QFileInfo(_path).absolutePath());
    _open = openFile();
    // A file that exists but does not open is moved away, and the second try creates a new one in
    // its place. If that fails too, _open stays false: answer() and keptReply() give none,
    // refresh() returns false and status() returns its defaults.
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
        // The inner block ends the life of this handle before removeDatabase(), which requires
        // that nothing still uses the connection.
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(_connection);
}

// Succeeds only if the file opens, passes the check and has its tables. On failure the connection
// is removed again, after the inner block has destroyed the handle and the query, so the
// constructor can add the same name for its second try.
bool LocalBank::openFile() {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connection);
        db.setDatabaseName(_path);
        if (db.open()) {
            QSqlQuery q(db);
            // A file that is not a database fails here; a damaged one fails the check.
            if (q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) &&
                // A cache: a file damaged by a power cut fails the check below and is fetched again.
                q.exec(QStringLiteral("PRAGMA synchronous=OFF")) &&
                q.exec(QStringLiteral("PRAGMA quick_check")) && q.next() &&
                q.value(0).toString() == QLatin1String("ok")) {
                // Closes the result of the check, so no read is still open on this connection when
                // the tables are created.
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

// The reference holds only as long as the base URL stays the same: the next call after a change
// deletes this bank and opens another. Fetch it anew for each use and do not keep it across a
// co_await.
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
    // The first 16 hex digits of the digest name the file, so the banks of two servers do not mix.
    // Only surrounding blanks are ignored: the same address with and without a trailing slash
    // gives two files.
    const QByteArray digest =
        QCryptographicHash::hash(baseUrl.trimmed().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/bank/") +
           QString::fromLatin1(digest) + QStringLiteral(".sqlite");
}

// ---------------------------------------------------------------- state

LocalBank::Status LocalBank::status(const BankScope& scope) const {
    // A complete bank and a download can be reported together: while revision 8 is being fetched,
    // revision still says 7, and downloaded and downloadTotal count towards 8.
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
    q.prepare(QStringLiteral("SELECT stored, total FROM bank_downloads WHERE scope = ?"));
    q.addBindValue(scope.key());
    if (q.exec() && q.next()) {
        s.downloaded = q.value(0).toInt();
        s.downloadTotal = q.value(1).toInt();
    }
    s.downloading = isRefreshing(scope);
    return s;
}

// QFileInfo gives size 0 for a file that does not exist, so the log companions need no test of
// their own.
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
        // The kept answers stay: they are what an offline start needs, and they are small.
        for (const char* table : {"banks", "bank_downloads", "bank_pages"})
            q.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        db.commit();
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        // Deleting rows leaves the file at its old size; VACUUM gives the space back. SQLite
        // refuses it inside a transaction, hence its place after the commit.
        q.exec(QStringLiteral("VACUUM"));
    }
    _loaded.clear();
    _picturesKept.clear();
    // A download that is waiting for a reply compares this count with the one it started with and
    // gives up, so pages just deleted are not followed by new ones.
    ++_clears;
    emit cleared();
}

// ---------------------------------------------------------------- answering

// A complete bank as the answers need it, read once per revision.
struct LocalBank::Loaded {
    qint64 revision = -1;
    // records, ids, types, cates and images run in parallel: position i is the same question in
    // each, and indexById leads from an id to that position. An entry must be added to all of them
    // together.
    QList<QByteArray> records; // bank order
    QList<int> ids;
    QList<QString> types;
    QList<QString> cates;
    QList<bool> images;
    QStringList imageUrls; // the pictures, once each
    QSet<int> selected;
    QHash<int, qsizetype> indexById;
};

// Gives null when the scope has no complete bank or its pages cannot be read. A failure is not
// remembered, so the next call tries again. The shared pointer lets a caller go on using a bank
// that a refresh or clear() has meanwhile dropped from _loaded, as keepPictures() does across its
// waits.
std::shared_ptr<const LocalBank::Loaded> LocalBank::loaded(const BankScope& scope) const {
    const Status s = status(scope);
    if (!s.complete)
        return nullptr;
    const QString key = scope.key();
    // A bank in memory counts only while its revision is the one in the banks table; otherwise the
    // pages are read again and the entry is overwritten below.
    if (const auto it = _loaded.constFind(key); it != _loaded.cend() && (*it)->revision == s.revision)
        return *it;
    auto bank = std::make_shared<Loaded>();
    bank->revision = s.revision;
    QSqlQuery q(QSqlDatabase::database(_connection, false));
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT page, body FROM bank_pages WHERE scope = ? AND revision = ? ORDER BY page"));
    q.addBindValue(key);
    q.addBindValue(s.revision);
    if (!q.exec())
        return nullptr;
    try {
        while (q.next()) {
            // Page 0 is the selected set and contributes ids only. The numbered pages hold the
            // bank itself, and ORDER BY page restores its order.
            const bool selectedSet = q.value(0).toInt() == 0;
            // The loop binds to a member of the returned pair, which keeps the whole temporary
            // alive until the loop ends.
            for (StoredQuestion& question : readPage(q.value(1).toByteArray()).first) {
                if (selectedSet) {
                    bank->selected.insert(question.id);
                    continue;
                }
                // Taken before the append, so the size is the position the record is about to get.
                // If an id occurs twice, both records stay in the list and the map points to the
                // later one.
                bank->indexById.insert(question.id, bank->records.size());
                bank->records.append(std::move(question.record));
                bank->ids.append(question.id);
                bank->types.append(question.type);
                bank->cates.append(question.cate);
                bank->images.append(question.image);
                if (question.image && !bank->imageUrls.contains(question.imageUrl))
                    bank->imageUrls.append(question.imageUrl);
            }
        }
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("本地题库无法读取: ") + QString::fromUtf8(e.what()));
        return nullptr;
    }
    _loaded.insert(key, bank);
    return bank;
}

// None means that the request cannot be answered from here: the bank is off, not open or not
// complete, the path is another one, or a field has a value this code does not handle. An empty
// list, by contrast, is a real answer.
std::optional<QByteArray> LocalBank::answer(const QString& path, const QVariantMap& fields) const {
    if (!_open || !isEnabled())
        return std::nullopt;
    const bool questions = path == kQuestionsPath, selected = path == kSelectedPath,
               category = path == kCategoryPath, exam = path == kExamPath;
    if (!questions && !selected && !category && !exam)
        return std::nullopt;
    const std::optional<BankScope> scope = scopeOf(fields);
    if (!scope)
        return std::nullopt;
    const std::shared_ptr<const Loaded> bank = loaded(*scope);
    if (!bank)
        return std::nullopt;
    // Collects the records whose position passes `keep`, in bank order. QByteArray copies share
    // their bytes, so picking thousands of records does not copy their text.
    const auto pick = [&bank](const std::function<bool(qsizetype)>& keep) {
        QList<QByteArray> out;
        for (qsizetype i = 0; i < bank->records.size(); ++i)
            if (keep(i))
                out.append(bank->records[i]);
        return out;
    };

    if (exam) {
        // The server's paper: up to 40 true/false, 60 single- and 20 multiple-choice questions, shuffled.
        QList<QByteArray> paper;
        for (const auto& [type, count] : {std::pair{"2", 40}, std::pair{"1", 60}, std::pair{"3", 20}}) {
            const QString wanted = QString::fromLatin1(type);
            QList<QByteArray> ofType = pick([&](qsizetype i) { return bank->types[i] == wanted; });
            // Shuffled before the cut, so the 40 are drawn from all questions of the type and are
            // not merely its first 40. mid() stops at the end of a short list: with only 12
            // multiple-choice questions the paper has at most 40 + 60 + 12 = 112.
            std::shuffle(ofType.begin(), ofType.end(), rng());
            paper += ofType.mid(0, count);
        }
        std::shuffle(paper.begin(), paper.end(), rng());
        return envelope(joined(paper));
    }

    if (!text(fields, "bank").isEmpty())
        return std::nullopt; // a special bank's own records
    const std::optional<int> limitField = wholeNumber(fields, "limit", 200);
    const std::optional<int> page = wholeNumber(fields, "page", 1);
    if (!limitField || *limitField < 1 || !page || *page < 1)
        return std::nullopt;
    // Paging goes by the capped limit, which the reply also reports: a request for 5000 a page
    // gets 1000, and its page 2 starts at record 1001.
    const int limit = std::min(*limitField, 1000);
    QList<QByteArray> list;
    bool shuffled = false;
    if (selected) {
        list = pick([&](qsizetype i) { return bank->selected.contains(bank->ids[i]); });
        shuffled = true;
    } else if (category) {
        // The fallback -1 makes a missing field fail the test, while category 0 passes. Turning
        // the number back into text makes "07" into "7", the form a numeric category has in cates.
        const std::optional<int> leimu = wholeNumber(fields, "leimu", -1);
        if (!leimu || *leimu < 0)
            return std::nullopt;
        const QString wanted = QString::number(*leimu);
        list = pick([&](qsizetype i) { return bank->cates[i] == wanted; });
    } else {
        QString mode = text(fields, "mode").toLower();
        if (mode.isEmpty())
            mode = QStringLiteral("order");
        const auto ofType = [&](const char* type) {
            const QString wanted = QString::fromLatin1(type);
            return pick([&](qsizetype i) { return bank->types[i] == wanted; });
        };
        if (mode == QLatin1String("order"))
            list = bank->records;
        else if (mode == QLatin1String("random"))
            list = bank->records, shuffled = true;
        else if (mode == QLatin1String("danxuan"))
            list = ofType("1");
        else if (mode == QLatin1String("panduan"))
            list = ofType("2");
        else if (mode == QLatin1String("duoxuan"))
            list = ofType("3");
        else if (mode == QLatin1String("pic"))
            list = pick([&](qsizetype i) { return bank->images[i]; });
        else
            return std::nullopt; // the learner's own lists, or a mode the server will refuse
        // Counts all matches of the mode; limit and page have no influence on the figure, though
        // they must still be valid to get this far.
        if (truthy(text(fields, "countOnly")))
            return envelope("{\"total\":" + QByteArray::number(list.size()) + '}');
    }
    // Done on the whole list before listReply() cuts the page, so a limit of 200 gives a random
    // 200 of all matches and not the first 200 in mixed order.
    if (shuffled)
        std::shuffle(list.begin(), list.end(), rng());
    return listReply(list, limit, *page);
}

// The result follows the order of `ids`. An id the bank does not have is left out, so the result
// can be shorter, and its positions need not match those of `ids`.
QList<QByteArray> LocalBank::questionsById(const BankScope& scope, const QList<int>& ids) const {
    QList<QByteArray> out;
    if (!isEnabled())
        return out;
    const std::shared_ptr<const Loaded> bank = loaded(scope);
    if (!bank)
        return out;
    for (int id : ids)
        if (const auto it = bank->indexById.constFind(id); it != bank->indexById.cend())
            out.append(bank->records[*it]);
    return out;
}

// ---------------------------------------------------------------- kept replies

void LocalBank::keepReply(const QString& path, const QVariantMap& fields, const QByteArray& body) {
    if (!_open || !isEnabled())
        return;
    QSqlQuery q(QSqlDatabase::database(_connection, false));
    // The key is the primary key, so a newer reply to the same request in the same session
    // replaces the older one.
    q.prepare(QStringLiteral("INSERT OR REPLACE INTO replies (key, body, stored_at) VALUES (?, ?, ?)"));
    q.addBindValue(replyKey(path, fields));
    q.addBindValue(body);
    q.addBindValue(QDateTime::currentMSecsSinceEpoch());
    q.exec();
}

// Returns the reply however old it is; stored_at plays no part in the query.
std::optional<QByteArray> LocalBank::keptReply(const QString& path, const QVariantMap& fields) const {
    if (!_open || !isEnabled())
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

} // namespace

QCoro::Task<bool> LocalBank::refresh(BankScope scope) {
    QPointer<LocalBank> self(this);
    // Nothing was started in these cases, so refreshed is not emitted either.
    if (!_open || !isEnabled() || !scope.isValid())
        co_return false;
    const QString key = scope.key();
    if (_running.contains(key)) {
        // One download per scope: wait for the one running.
        bool ok = false;
        // The signal serves all scopes, so a wake-up for another scope goes round again. The
        // result is taken only from the signal that names this scope, and it stays false if the
        // bank is deleted meanwhile.
        while (self && _running.contains(key)) {
            const auto [done, result] = co_await qCoro(this, &LocalBank::refreshed);
            if (done == scope)
                ok = result;
        }
        co_return ok;
    }
    // Entered before the first co_await, so a second call for the same scope finds it and waits
    // for this one.
    _running.insert(key);
    bool ok = false;
    try {
        qint64 revision = 0;
        bool answered = false;
        // The inner try separates two kinds of failure. Most error replies leave revision at 0 and
        // the work goes on; an unreachable server, a 401 or a 503 is thrown on to the outer catch,
        // which ends the refresh with false and leaves the stored bank as it is.
        try {
            const QVariantMap fields = scopeFields(scope);
            const QJsonValue data = co_await Net::post(kRevisionPath, QVariantMap(), fields);
            // A reply without a numeric revision reads as 0, the value an error reply leaves too,
            // so 0 marks a bank without a revision.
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
        // Age counts only for a bank stored as revision 0 when the server has again given no
        // revision: one stored 25 hours ago is fetched again, one stored 23 hours ago is kept.
        // With 7 stored and 7 answered, nothing is downloaded however old the bank is.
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
    // Removed before the signal goes out, because the waiting calls test _running when they wake.
    // In the other order they would go back to waiting for a signal that had already passed.
    _running.remove(key);
    emit refreshed(scope, ok);
    // Runs detached, so the caller has its result without waiting for the picture transfers.
    if (ok)
        runDetached(keepPictures(scope));
    co_return ok;
}

QCoro::Task<void> LocalBank::keepPictures(BankScope scope) {
    // One at a time, in the background: the picture cache keeps them for the next time offline.
    QPointer<LocalBank> self(this);
    const std::shared_ptr<const Loaded> bank = loaded(scope);
    if (!bank || _picturesKept.value(scope.key()) == bank->revision)
        co_return;
    // Marked before the first co_await, so a refresh that ends during this pass does not start a
    // second one for the same revision. The mark lives in memory only, and clear() removes it.
    _picturesKept.insert(scope.key(), bank->revision);
    int failedInARow = 0;
    for (const QString& path : bank->imageUrls) {
        const std::optional<QUrl> url = safeMediaUrl(path);
        if (!url)
            continue;
        const LoadedImage picture = co_await ImageLoader::shared().load(*url);
        if (!self || !isEnabled())
            co_return;
        // Only failures in an unbroken row count: a picture that loads, or a local one that is
        // missing, sets the count back to 0. A few broken pictures therefore do not end the pass,
        // while a lost connection does after three.
        failedInARow = picture.outcome == LoadedImage::Outcome::failed ? failedInARow + 1 : 0;
        if (failedInARow >= 3) {
            _picturesKept.remove(scope.key()); // the rest at the next refresh
            co_return;
        }
    }
    emit picturesKept(scope);
}

// Stores the pages under `revision` beside the bank in use, then the selected set as page 0, then
// switches over. Trouble on the way is thrown and becomes false in refresh(); the bank_downloads
// row stays unless the bank was cleared, so the next call can go on from it. False is returned
// here only when the bank object is gone.
QCoro::Task<bool> LocalBank::download(BankScope scope, qint64 revision) {
    QPointer<LocalBank> self(this);
    const int clearsAtStart = _clears;
    const QString key = scope.key();
    // Go on from where a cut download of the same revision and page size stopped; anything else starts
    // afresh.
    int page = 1, stored = 0, total = 0;
    {
        QSqlDatabase db = QSqlDatabase::database(_connection, false);
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "SELECT revision, page_size, next_page, stored, total FROM bank_downloads WHERE scope = ?"));
        q.addBindValue(key);
        // Page numbers mean something only for one page size: page 3 starts at record 401 with 200
        // a page, but at 1001 with 500. Pages of another revision may hold other questions, so
        // both must match before the stored position is used.
        if (q.exec() && q.next() && q.value(0).toLongLong() == revision && q.value(1).toInt() == _pageSize) {
            page = q.value(2).toInt();
            stored = q.value(3).toInt();
            total = q.value(4).toInt();
        } else {
            q.finish();
            db.transaction();
            QSqlQuery del(db);
            // Pages of downloads that never finished go; the complete bank stays until replaced.
            del.prepare(QStringLiteral("DELETE FROM bank_pages WHERE scope = ? AND revision NOT IN "
                                       "(SELECT revision FROM banks WHERE scope = ?)"));
            del.addBindValue(key);
            del.addBindValue(key);
            del.exec();
            del.prepare(QStringLiteral("INSERT OR REPLACE INTO bank_downloads (scope, revision, page_size, "
                                       "next_page, stored, total) VALUES (?, ?, ?, 1, 0, 0)"));
            del.addBindValue(key);
            del.addBindValue(revision);
            del.addBindValue(_pageSize);
            del.exec();
            db.commit();
        }
    }
    if (total > 0)
        emit progress(scope, std::clamp(stored * 100 / total, 0, 99));
    // The next request goes out before a page is stored, so the server sends while this side writes.
    const auto askPage = [this, &scope](int p) {
        const QVariantMap request = pageRequest(scope, p, _pageSize, QStringLiteral("order"));
        return Net::postRawToServer(kQuestionsPath, QVariantMap(), request);
    };
    const auto askSelected = [&scope] {
        const QVariantMap request = pageRequest(scope, 1, 1000, QStringLiteral("random"));
        return Net::postRawToServer(kSelectedPath, QVariantMap(), request);
    };
    int pagesThisRun = 0;
    QCoro::Task<QByteArray> next = askPage(page);
    // Empty until the last page has arrived. The loop is left by break only when that branch has
    // assigned it, so the co_await after the loop has a request to wait for.
    QCoro::Task<QByteArray> selectedTask;
    while (true) {
        const QByteArray reply = co_await next;
        if (!self)
            co_return false;
        // Emptied meanwhile (the learner cleared the cache): nothing of this download may come back.
        if (_clears != clearsAtStart)
            throw std::runtime_error("the bank was cleared during the download");
        ++pagesThisRun;
        // Only the count and the total are needed here, so the records' texts are not built. A
        // reply that cannot be read throws at this point, before anything of it is stored.
        auto [questions, pageTotal] = readPage(reply, false);
        if (pageTotal >= 0)
            total = pageTotal;
        // A server that ignores `page` would be asked for ever: stop at the total or an empty page.
        const bool last =
            questions.isEmpty() || stored + questions.size() >= total || page > total / _pageSize + 1;
        const bool cut = !last && _pageLimitForTest > 0 && pagesThisRun >= _pageLimitForTest;
        // Signed out meanwhile: the bank is served to a signed-in learner only, and a request without a
        // session would sign out whoever signs in next. The next refresh goes on from the next page.
        const bool signedOut = !Net::session().hasToken();
        // Signed out or cut short, neither request is sent; the page in hand is still stored, and
        // the throws further down end the run.
        if (last && !signedOut)
            selectedTask = askSelected();
        else if (!last && !cut && !signedOut)
            next = askPage(page + 1);
        // Counts the usable records. When some were passed over, the sum may never reach the
        // total; the loop then ends at an empty page or at the page bound: with a total of 450 and
        // 200 a page, page 4 exceeds 450 / 200 + 1 = 3.
        stored += int(questions.size());
        {
            QSqlDatabase db = QSqlDatabase::database(_connection, false);
            // The page and the new position are committed together, so next_page cannot move past
            // a page that was not written. If either write fails, both are undone and a later run
            // asks for the same page again.
            db.transaction();
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral(
                "INSERT OR REPLACE INTO bank_pages (scope, revision, page, body) VALUES (?, ?, ?, ?)"));
            ins.addBindValue(key);
            ins.addBindValue(revision);
            ins.addBindValue(page);
            ins.addBindValue(reply);
            const bool written = ins.exec();
            ins.prepare(QStringLiteral(
                "UPDATE bank_downloads SET next_page = ?, stored = ?, total = ? WHERE scope = ?"));
            ins.addBindValue(page + 1);
            ins.addBindValue(stored);
            ins.addBindValue(total);
            ins.addBindValue(key);
            if (!written || !ins.exec() || !db.commit()) {
                db.rollback();
                throw std::runtime_error("cannot store a page of the bank: " +
                                         ins.lastError().text().toStdString());
            }
        }
        // With 200 of 450 stored this reports 44. It is held at 99 even after the last page, as
        // the selected set and the switch are still to come; 100 follows finishDownload(). While
        // no total is known it reports 50.
        emit progress(scope, total > 0 ? std::clamp(stored * 100 / total, 0, 99) : 50);
        // Thrown after the commit and as an unreachable server, so the stop behaves like a lost
        // connection: the next refresh goes on with the following page.
        if (cut)
            throw HttpException::unreachable(QStringLiteral("download stopped for the test"));
        if (signedOut)
            throw std::runtime_error("signed out during the download");
        if (last)
            break;
        ++page;
    }
    // The selected set names questions of the bank just stored.
    const QByteArray selectedReply = co_await selectedTask;
    if (!self)
        co_return false;
    if (_clears != clearsAtStart)
        throw std::runtime_error("the bank was cleared during the download");
    // The result is dropped, but the check matters: loaded() parses page 0 as well, so an
    // unreadable reply stored here would make the whole bank unreadable.
    readPage(selectedReply, false); // throws on a reply this version cannot read
    {
        // If this write or the wait before it fails, the banks table is untouched and the download
        // row points one past the last page. The next run then asks for that page, finds the total
        // already reached and comes back to the selected set.
        QSqlQuery q(QSqlDatabase::database(_connection, false));
        q.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO bank_pages (scope, revision, page, body) VALUES (?, ?, 0, ?)"));
        q.addBindValue(key);
        q.addBindValue(revision);
        q.addBindValue(selectedReply);
        if (!q.exec())
            throw std::runtime_error("cannot store the selected set: " + q.lastError().text().toStdString());
    }
    finishDownload(scope, revision, stored);
    emit progress(scope, 100);
    co_return true;
}

// Must run after the numbered pages and page 0 are stored, since from its commit on status()
// reports the scope as complete. `total` is the number of records download() counted, resumed
// pages included, and not the server's own figure.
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
    q.prepare(QStringLiteral("DELETE FROM bank_pages WHERE scope = ? AND revision <> ?"));
    q.addBindValue(key);
    q.addBindValue(revision);
    q.exec();
    q.prepare(QStringLiteral("DELETE FROM bank_downloads WHERE scope = ?"));
    q.addBindValue(key);
    q.exec();
    db.commit();
    // Needed even though loaded() compares revisions: a bank without a revision is fetched again
    // under the same 0, and the old copy in memory would still look current.
    _loaded.remove(key);
    debugPrint(QStringLiteral("本地题库已更新: %1，%2 题，版本 %3").arg(key).arg(total).arg(revision));
}
