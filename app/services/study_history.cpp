#include "services/study_history.h"

#include "models/subject_type.h"
#include "services/study_context.h"
#include "utils/logger_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariantList>
#include <atomic>
#include <future>
#include <optional>

namespace {

// The review cards as they are now: one per question of a subject's (or a special bank's) wrong book.
const char* const kReviewCardsTable =
    "CREATE TABLE IF NOT EXISTS review_cards ("
    " subject TEXT NOT NULL, bank TEXT NOT NULL DEFAULT '', vehicle_id INTEGER NOT NULL,"
    " question_id INTEGER NOT NULL, box INTEGER NOT NULL, due_at INTEGER NOT NULL,"
    " PRIMARY KEY(subject, bank, vehicle_id, question_id))";

const char* const kTables[] = {
    // `bank` is "" for the subject's own bank, else the special bank's word: the special banks run under
    // subject 1 and keep their answers apart from its own.
    "CREATE TABLE IF NOT EXISTS answers ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, question_id INTEGER NOT NULL, subject TEXT NOT NULL,"
    " vehicle_id INTEGER NOT NULL, category TEXT NOT NULL DEFAULT '', is_right INTEGER NOT NULL,"
    " mode TEXT NOT NULL, answered_at INTEGER NOT NULL, bank TEXT NOT NULL DEFAULT '')",
    // The review schedule of the wrong book: one card per question (Leitner box and due time).
    kReviewCardsTable,
};

// Histories made before the special banks kept their own records hold only subject rows: they get the
// bank column with the subject's own bank ("") in every row, and the review cards a key that includes it.
const char* const kBankUpgrade[] = {
    "ALTER TABLE answers ADD COLUMN bank TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE review_cards RENAME TO review_cards_before_banks",
    kReviewCardsTable,
    "INSERT INTO review_cards(subject, bank, vehicle_id, question_id, box, due_at)"
    " SELECT subject, '', vehicle_id, question_id, box, due_at FROM review_cards_before_banks",
    "DROP TABLE review_cards_before_banks",
};

const char* const kIndexes[] = {
    // The progress page's tallies per category read this index alone, never the rows (a tenth of the time
    // on a long history); it replaces the earlier ones, which lacked is_right or the bank.
    "CREATE INDEX IF NOT EXISTS answers_tally_by_bank ON answers(subject, bank, vehicle_id, category, "
    "question_id, is_right)",
    "DROP INDEX IF EXISTS answers_by_scope",
    "DROP INDEX IF EXISTS answers_tally",
};

bool hasColumn(QSqlQuery& q, const QString& table, const QString& column) {
    if (!q.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return false;
    bool found = false;
    while (q.next())
        found = found || q.value(1).toString() == column;
    q.finish();
    return found;
}

bool createSchema(QSqlDatabase& db) {
    QSqlQuery q(db);
    for (const char* statement : kTables)
        if (!q.exec(QString::fromLatin1(statement)))
            return false;
    if (!hasColumn(q, QStringLiteral("answers"), QStringLiteral("bank"))) {
        if (!db.transaction())
            return false;
        for (const char* statement : kBankUpgrade)
            if (!q.exec(QString::fromLatin1(statement))) {
                db.rollback();
                return false;
            }
        if (!db.commit())
            return false;
    }
    for (const char* statement : kIndexes)
        if (!q.exec(QString::fromLatin1(statement)))
            return false;
    return true;
}

QString uniqueConnectionName(const char* role) {
    static std::atomic<quint64> next{0};
    return QStringLiteral("study_history_%1_%2").arg(QLatin1String(role)).arg(++next);
}

// Opens `path` on `connection` and makes sure it is a usable history. False when it is not.
bool openChecked(const QString& connection, const QString& path) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
    db.setDatabaseName(path);
    if (!db.open())
        return false;
    QSqlQuery q(db);
    // A file that is not a database fails here ("file is not a database").
    if (!q.exec(QStringLiteral("PRAGMA journal_mode=WAL")))
        return false;
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    if (!q.exec(QStringLiteral("PRAGMA quick_check")) || !q.next() ||
        q.value(0).toString() != QLatin1String("ok"))
        return false;
    // The check's statement ends here: a table it still reads could not be altered.
    q.finish();
    return createSchema(db);
}

void closeConnection(const QString& connection) {
    {
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// Renames the file and its log companions out of the way; returns the new name of the main file.
QString setAside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    const QString target = path + QStringLiteral(".damaged-") + stamp;
    QFile::rename(path, target);
    for (const char* suffix : {"-wal", "-shm"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion) && !QFile::rename(companion, target + QLatin1String(suffix)))
            QFile::remove(companion);
    }
    return target;
}

// Binds a record scope's subject and bank, then the vehicle id.
void bindScope(QSqlQuery& q, const QString& scope, int vehicleId) {
    const QString subject = record_scope::subjectOf(scope);
    const QString bank = record_scope::bankOf(scope);
    q.addBindValue(subject.isNull() ? QStringLiteral("") : subject);
    q.addBindValue(bank.isNull() ? QStringLiteral("") : bank);
    q.addBindValue(vehicleId);
}

// A read connection for the calling thread, closed when it goes out of scope.
class ReadConnection {
public:
    explicit ReadConnection(const QString& path) : _name(uniqueConnectionName("read")) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        _ok = db.open();
    }
    ~ReadConnection() { closeConnection(_name); }
    bool ok() const { return _ok; }
    QSqlDatabase db() const { return QSqlDatabase::database(_name, false); }

private:
    QString _name;
    bool _ok = false;
};

} // namespace

StudyHistory::StudyHistory(QString path)
    : _path(std::move(path)), _writeConnection(uniqueConnectionName("write")) {
    std::promise<void> opened;
    std::future<void> ready = opened.get_future();
    _worker = std::thread([this, &opened] {
        QDir().mkpath(QFileInfo(_path).absolutePath());
        bool ok = openChecked(_writeConnection, _path);
        if (!ok && QFileInfo(_path).isFile()) {
            closeConnection(_writeConnection);
            _setAside = setAside(_path);
            debugPrint(QStringLiteral("学习记录文件无法读取，已另存为 ") + _setAside +
                       QStringLiteral("，重新开始记录"));
            ok = openChecked(_writeConnection, _path);
        }
        if (!ok)
            debugPrint(QStringLiteral("学习记录无法打开：") + _path);
        _open = ok;
        opened.set_value();
        run();
        closeConnection(_writeConnection);
    });
    ready.wait();
}

StudyHistory::~StudyHistory() {
    {
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    _worker.join();
}

bool StudyHistory::isOpen() const {
    return _open;
}

QString StudyHistory::pathForUser(const QString& userKey) {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/users/") +
           userKey + QStringLiteral("/study_history.sqlite");
}

namespace {
std::unique_ptr<StudyHistory>& currentHistory() {
    static std::unique_ptr<StudyHistory> history;
    return history;
}
// Written and closed while the application object still exists (Qt SQL's own registry goes with it).
void closeCurrentHistory() {
    currentHistory().reset();
}
} // namespace

void StudyHistory::closeCurrent() {
    closeCurrentHistory();
}

StudyHistory& StudyHistory::current() {
    static QString openKey;
    const QString key = study_context::learnerKey();
    std::unique_ptr<StudyHistory>& history = currentHistory();
    if (!history || key != openKey) {
        static bool closesWithTheApplication = false;
        if (!std::exchange(closesWithTheApplication, true))
            qAddPostRoutine(closeCurrentHistory);
        history.reset();
        history = std::make_unique<StudyHistory>(pathForUser(key));
        openKey = key;
    }
    return *history;
}

void StudyHistory::record(JudgedAnswer answer) {
    if (answer.answeredAtMs == 0)
        answer.answeredAtMs = QDateTime::currentMSecsSinceEpoch();
    bool full = false;
    {
        std::lock_guard lock(_mutex);
        _queue.push_back(std::move(answer));
        ++_queued;
        full = _queue.size() >= size_t(kBatchSize);
    }
    if (full)
        _wake.notify_all();
}

void StudyHistory::flush() {
    std::unique_lock lock(_mutex);
    const quint64 target = _queued;
    if (_settled >= target)
        return;
    _flushWanted = true;
    _wake.notify_all();
    _written.wait(lock, [&] { return _settled >= target; });
}

void StudyHistory::run() {
    std::unique_lock lock(_mutex);
    while (true) {
        // Wait for the first answer, then a little longer for a batch to gather (unless asked to write now).
        _wake.wait(lock, [&] { return _stopping || !_queue.empty(); });
        if (!_stopping && !_flushWanted && _queue.size() < size_t(kBatchSize))
            _wake.wait_for(lock, std::chrono::milliseconds(kFlushDelayMs),
                           [&] { return _stopping || _flushWanted || _queue.size() >= size_t(kBatchSize); });
        _flushWanted = false;
        std::vector<JudgedAnswer> batch;
        batch.swap(_queue);
        if (!batch.empty()) {
            lock.unlock();
            if (_open && !writeBatch(batch))
                debugPrint(QStringLiteral("学习记录写入失败，本批 %1 条未保存").arg(batch.size()));
            lock.lock();
            _settled += batch.size();
            _written.notify_all();
        }
        if (_stopping && _queue.empty())
            return;
    }
}

bool StudyHistory::writeBatch(const std::vector<JudgedAnswer>& batch) {
    QSqlDatabase db = QSqlDatabase::database(_writeConnection, false);
    if (!db.isValid() || !db.transaction())
        return false;
    QVariantList questionIds, subjects, banks, vehicleIds, categories, rights, modes, times;
    // A null text would be bound as NULL; the columns take "" for "none".
    const auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
    for (const JudgedAnswer& a : batch) {
        questionIds << a.questionId;
        subjects << text(record_scope::subjectOf(a.subject));
        banks << text(record_scope::bankOf(a.subject));
        vehicleIds << a.vehicleId;
        categories << text(a.category);
        rights << (a.right ? 1 : 0);
        modes << text(a.mode);
        times << a.answeredAtMs;
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO answers(question_id, subject, bank, vehicle_id, category, is_right, mode, "
        "answered_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    for (const QVariantList& column :
         {questionIds, subjects, banks, vehicleIds, categories, rights, modes, times})
        q.addBindValue(column);
    if (!q.execBatch() || !updateReviewCards(db, batch)) {
        db.rollback();
        return false;
    }
    return db.commit();
}

bool StudyHistory::updateReviewCards(QSqlDatabase& db, const std::vector<JudgedAnswer>& batch) {
    QSqlQuery read(db);
    read.prepare(QStringLiteral("SELECT box, due_at FROM review_cards WHERE subject = ? AND bank = ? AND "
                                "vehicle_id = ? AND question_id = ?"));
    QSqlQuery store(db);
    store.prepare(QStringLiteral(
        "INSERT OR REPLACE INTO review_cards(subject, bank, vehicle_id, question_id, box, due_at) "
        "VALUES(?, ?, ?, ?, ?, ?)"));
    QSqlQuery drop(db);
    drop.prepare(QStringLiteral(
        "DELETE FROM review_cards WHERE subject = ? AND bank = ? AND vehicle_id = ? AND question_id = ?"));
    const auto bindKey = [](QSqlQuery& query, const JudgedAnswer& a) {
        const QString subject = record_scope::subjectOf(a.subject);
        const QString bank = record_scope::bankOf(a.subject);
        query.bindValue(0, subject.isNull() ? QStringLiteral("") : subject);
        query.bindValue(1, bank.isNull() ? QStringLiteral("") : bank);
        query.bindValue(2, a.vehicleId);
        query.bindValue(3, a.questionId);
    };
    for (const JudgedAnswer& a : batch) {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(a.answeredAtMs);
        std::optional<ReviewCard> card;
        bool keep = true;
        if (a.mode == QLatin1String(kReviewMode)) {
            bindKey(read, a);
            if (!read.exec())
                return false;
            std::optional<ReviewCard> current;
            if (read.next())
                current = ReviewCard{a.questionId, read.value(0).toInt(),
                                     QDateTime::fromMSecsSinceEpoch(read.value(1).toLongLong())};
            read.finish();
            card = review_schedule::afterReviewAnswer(current, a.questionId, a.right, at);
            keep = card.has_value();
        } else if (!a.right) {
            card = review_schedule::enter(a.questionId, at); // into the wrong book, or back to box 1
        } else if (a.mode == QLatin1String("practice")) {
            keep = false; // a right answer in practice takes the question out of the wrong book
        } else {
            continue; // a right answer in a mock exam leaves the schedule alone
        }
        if (keep && card) {
            bindKey(store, a);
            store.bindValue(4, card->box);
            store.bindValue(5, card->due.toMSecsSinceEpoch());
            if (!store.exec())
                return false;
        } else if (!keep) {
            bindKey(drop, a);
            if (!drop.exec())
                return false;
        }
    }
    return true;
}

QList<ReviewCard> StudyHistory::reviewCards(const QString& subject, int vehicleId) const {
    QList<ReviewCard> cards;
    ReadConnection read(_path);
    if (!read.ok())
        return cards;
    QSqlQuery q(read.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT question_id, box, due_at FROM review_cards WHERE subject = ? AND bank = ? AND vehicle_id = ? "
        "ORDER BY due_at, question_id"));
    bindScope(q, subject, vehicleId);
    if (!q.exec())
        return cards;
    while (q.next())
        cards << ReviewCard{q.value(0).toInt(), q.value(1).toInt(),
                            QDateTime::fromMSecsSinceEpoch(q.value(2).toLongLong())};
    return cards;
}

int StudyHistory::dueReviewCount(const QString& subject, int vehicleId, const QDateTime& now) const {
    return int(review_schedule::dueIds(reviewCards(subject, vehicleId), now).size());
}

QList<CategoryTally> StudyHistory::categoryTallies(const QString& subject, int vehicleId) const {
    QList<CategoryTally> tallies;
    ReadConnection read(_path);
    if (!read.ok())
        return tallies;
    QSqlQuery q(read.db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT category, COUNT(*), SUM(is_right), COUNT(DISTINCT question_id) FROM answers "
        "WHERE subject = ? AND bank = ? AND vehicle_id = ? GROUP BY category ORDER BY category"));
    bindScope(q, subject, vehicleId);
    if (!q.exec())
        return tallies;
    while (q.next())
        tallies << CategoryTally{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                                 q.value(3).toInt()};
    return tallies;
}

int StudyHistory::answerCount(const QString& subject, int vehicleId) const {
    ReadConnection read(_path);
    if (!read.ok())
        return 0;
    QSqlQuery q(read.db());
    q.prepare(
        QStringLiteral("SELECT COUNT(*) FROM answers WHERE subject = ? AND bank = ? AND vehicle_id = ?"));
    bindScope(q, subject, vehicleId);
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

QList<ReviewCard> currentReviewCards(const QString& exam, int vehicleId) {
    StudyHistory& history = StudyHistory::current();
    history.flush();
    return history.reviewCards(exam, vehicleId);
}
