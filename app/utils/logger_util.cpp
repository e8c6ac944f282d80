/*
 * Formats log entries, echoes them to the console and appends them in batches to a daily file. The
 * public log methods build ordered key-value data and end in log(), which drops entries until
 * init() has set the folder. Entries stay in _buffer until an append succeeds; one WriteJob at a
 * time carries a copy of the text to a single-thread pool, and finishWrite() then removes the
 * written entries. flush() waits for such a job and writes the rest on the calling thread, so it
 * belongs before process exit.
 */
#include "utils/logger_util.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaType>
#include <QPromise>
#include <QStandardPaths>
#include <qcoro/qcorofuture.h>

#include <cmath>
#include <exception>

// noquote keeps Qt from adding quotation marks and escaping the text.
void debugPrint(const QString& line) {
    qDebug().noquote() << line;
}

namespace {

const QString kEntryTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
const QString kFileDateFormat = QStringLiteral("yyyy-MM-dd");
// "WARNING", the longest level name, has seven characters, so the level column lines up.
constexpr int kLevelWidth = 7;
constexpr int kTagWidth = 12;
constexpr qint64 kMsPerDay = 24LL * 60 * 60 * 1000;

// Characters as a reader counts them: a surrogate pair is one character.
qsizetype charCount(QStringView s) {
    qsizetype n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        // A high surrogate without its low half still counts as one character.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        ++n;
    }
    return n;
}

// Index in UTF-16 units where the first `chars` characters end.
qsizetype indexAfterChars(QStringView s, qsizetype chars) {
    qsizetype i = 0;
    for (qsizetype n = 0; n < chars && i < s.size(); ++n) {
        // Steps over both halves of a pair together, so a cut at the returned index does not split
        // a character.
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate())
            ++i;
        ++i;
    }
    return i;
}

// Longer text is returned whole, not cut: "API" at width 7 gets four spaces, while a 15-character
// tag at width 12 stays as it is.
QString padRight(const QString& s, int width) {
    const qsizetype n = charCount(s);
    return n >= width ? s : s + QString(width - n, QLatin1Char(' '));
}

QString jsonString(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// Declared ahead because objects and arrays encode their values through it, and it calls back into
// them for nested data.
bool encodeValue(const QVariant& v, int depth, QString& out);

// Writes indented JSON, two spaces a level: at depth 0 the keys start at column 2 and the closing
// brace at column 0. On false, out already holds part of the text, so the caller has to discard
// it.
bool encodeObject(const LoggerUtil::LogData& entries, int depth, QString& out) {
    if (entries.isEmpty()) {
        out += QLatin1String("{}");
        return true;
    }
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    out += QLatin1String("{\n");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        out += inner + jsonString(entries[i].first) + QLatin1String(": ");
        if (!encodeValue(entries[i].second, depth + 1, out))
            return false;
        // JSON allows no comma after the last entry.
        out += i + 1 < entries.size() ? QLatin1String(",\n") : QLatin1String("\n");
    }
    out += QString(2 * depth, QLatin1Char(' ')) + QLatin1Char('}');
    return true;
}

bool encodeArray(const QVariantList& items, int depth, QString& out) {
    if (items.isEmpty()) {
        out += QLatin1String("[]");
        return true;
    }
    const QString inner(2 * (depth + 1), QLatin1Char(' '));
    out += QLatin1String("[\n");
    for (qsizetype i = 0; i < items.size(); ++i) {
        out += inner;
        if (!encodeValue(items[i], depth + 1, out))
            return false;
        out += i + 1 < items.size() ? QLatin1String(",\n") : QLatin1String("\n");
    }
    out += QString(2 * depth, QLatin1Char(' ')) + QLatin1Char(']');
    return true;
}

// QVariantMap iterates in key order, so entries built here come out sorted, not in insertion
// order.
LoggerUtil::LogData entriesOf(const QVariantMap& map) {
    LoggerUtil::LogData entries;
    entries.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        entries.append({it.key(), it.value()});
    return entries;
}

bool encodeValue(const QVariant& v, int depth, QString& out) {
    if (!v.isValid() || v.isNull()) {
        // A null string is still a string value.
        if (v.typeId() == QMetaType::QString)
            out += QLatin1String("\"\"");
        else
            out += QLatin1String("null");
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        out += v.toBool() ? QLatin1String("true") : QLatin1String("false");
        return true;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        out += QString::number(v.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        out += QString::number(v.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // JSON has no form for NaN or infinity. The false travels up through the nested calls and
        // makes the entire data block use the plain form.
        if (!std::isfinite(d))
            return false;
        // Seventeen significant digits are enough to read back the same double, at the cost of
        // forms such as 0.10000000000000001 for 0.1.
        out += QString::number(d, 'g', 17);
        return true;
    }
    case QMetaType::QString:
        out += jsonString(v.toString());
        return true;
    case QMetaType::QByteArray:
        out += jsonString(QString::fromUtf8(v.toByteArray()));
        return true;
    case QMetaType::QVariantMap:
        return encodeObject(entriesOf(v.toMap()), depth, out);
    case QMetaType::QVariantHash: {
        const QVariantHash hash = v.toHash();
        // A hash has no stable order; copying it into a map makes equal data print the same way.
        QVariantMap sorted;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            sorted.insert(it.key(), it.value());
        return encodeObject(entriesOf(sorted), depth, out);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return encodeArray(v.toList(), depth, out);
    case QMetaType::QJsonValue:
    case QMetaType::QJsonObject:
    case QMetaType::QJsonArray:
    case QMetaType::QJsonDocument: {
        // Converts Qt's JSON types to plain variants and encodes those, so nested JSON gets the
        // same layout as other data.
        const QVariant plain = v.typeId() == QMetaType::QJsonDocument
                                   ? v.toJsonDocument().toVariant()
                                   : QJsonValue::fromVariant(v).toVariant();
        return encodeValue(plain, depth, out);
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QUrl:
    case QMetaType::QUuid:
        out += jsonString(v.toString());
        return true;
    default:
        return false; // Not representable as JSON: the caller falls back to the plain form.
    }
}

QString plainValue(const QVariant& v);

// Fallback form without quotes or escapes, such as {a: 1, b: [x, y]}.
QString plainMap(const LoggerUtil::LogData& entries) {
    QStringList parts;
    for (const auto& [key, value] : entries)
        parts << key + QLatin1String(": ") + plainValue(value);
    return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
}

QString plainValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QVariantMap)
        return plainMap(entriesOf(v.toMap()));
    if (v.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& item : v.toList())
            parts << plainValue(item);
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    if (!v.isValid() || (v.isNull() && v.typeId() != QMetaType::QString))
        return QStringLiteral("null");
    if (v.canConvert<QString>())
        return v.toString();
    // A value with no text form is shown by its type name, so this path yields text where
    // encodeValue gives up.
    return QString::fromLatin1(v.typeName() ? v.typeName() : "?");
}

struct AppendResult {
    bool ok = true;
    QString error;
};

// Append mode creates a missing file and keeps existing content. Qt buffers writes, so a full disk
// may show up only at flush or close; that is why the size, the flush and the error state after
// closing are checked in turn.
AppendResult appendToFile(const QString& path, const QString& text) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return {false, file.errorString() + QLatin1String(" (") + path + QLatin1Char(')')};
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return {false, file.errorString() + QLatin1String(" (") + path + QLatin1Char(')')};
    file.close();
    if (file.error() != QFileDevice::NoError)
        return {false, file.errorString() + QLatin1String(" (") + path + QLatin1Char(')')};
    return {};
}

// What init's background part reports back: the console lines to print, in order.
QStringList prepareFolder(const QString& folder, const QDateTime& now) {
    // Runs on the pool thread, so messages are collected here and init() prints them after it
    // resumes.
    QStringList lines;
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        lines << QStringLiteral("【日志系统】初始化失败: ") +
                     QStringLiteral("无法创建日志目录 %1").arg(folder);
        return lines;
    }
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        // Other files in the folder are left alone.
        if (!info.filePath().endsWith(QLatin1String(".log")))
            continue;
        const QDateTime modified = info.lastModified();
        if (!modified.isValid())
            continue;
        // Integer division drops the part day: a file aged 1 day and 23 hours counts as 1. It goes
        // only when its whole days exceed the limit, and a modification time in the future gives a
        // value that keeps it.
        const qint64 ageDays = modified.msecsTo(now) / kMsPerDay;
        if (ageDays <= LoggerUtil::maxLogAgeDays)
            continue;
        QFile file(info.filePath());
        if (!file.remove()) {
            lines << QStringLiteral("【日志系统】清理旧日志失败: ") + file.errorString() +
                         QLatin1String(" (") + info.filePath() + QLatin1Char(')');
            // The first failed removal ends the cleaning, but the folder is usable, so the
            // completion line still follows.
            break;
        }
        lines << QStringLiteral("【日志系统】删除旧日志: ") + info.filePath();
    }
    lines << QStringLiteral("【日志系统】初始化完成，日志目录: ") + folder;
    return lines;
}

} // namespace

// One append shared by the UI thread and the worker. count, path and text are set before the
// worker starts; result is written by the worker and read after its completion call arrives or the
// pool has been waited for.
struct LoggerUtil::WriteJob {
    // How many entries at the front of _buffer the text covers.
    qsizetype count = 0;
    QString path;
    QString text;
    AppendResult result;
    bool finished = false; // set by the worker before it posts the completion
};

LoggerUtil& LoggerUtil::instance() {
    // As this object is not destroyed at exit, its destructor writes nothing out; whoever ends the
    // process must call flush() first.
    static LoggerUtil* logger = new LoggerUtil; // lives for the whole process
    return *logger;
}

LoggerUtil& logger() {
    return LoggerUtil::instance();
}

LoggerUtil::LoggerUtil(QObject* parent) : QObject(parent) {
    // With one thread the pool's tasks run in the order they were queued, which keeps appends from
    // interleaving.
    _pool.setMaxThreadCount(1);
}

LoggerUtil::~LoggerUtil() {
    // Running tasks use this object, so they must end before its members go.
    _pool.waitForDone();
}

void LoggerUtil::setDocumentsPath(const QString& path) {
    _documentsPath = path;
    // A separate flag lets an empty path count as set, which makes init() report a missing
    // documents folder instead of asking the system.
    _documentsPathSet = true;
}

void LoggerUtil::setClockForTest(std::function<QDateTime()> clock) {
    _clock = std::move(clock);
}

QDateTime LoggerUtil::now() const {
    return _clock ? _clock() : QDateTime::currentDateTime();
}

QString LoggerUtil::logFilePath(const QDate& date) const {
    return _folder + QLatin1String("/app_") + date.toString(kFileDateFormat) + QLatin1String(".log");
}

QCoro::Task<void> LoggerUtil::init() {
    const QString documents = _documentsPathSet
                                  ? _documentsPath
                                  : QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        debugPrint(QStringLiteral("【日志系统】初始化失败: 找不到文档目录"));
        co_return;
    }
    // From here on log() accepts entries. Setting it before the wait keeps those logged while the
    // folder is still being prepared.
    _folder = documents + QLatin1String("/logs");
    const QString folder = _folder;
    const QDateTime at = now();

    // Folder creation and cleaning touch the disk: do them on the logger's own thread, which also
    // keeps them ahead of the first append.
    auto promise = std::make_shared<QPromise<QStringList>>();
    // The promise is shared with the worker lambda, so it outlives this scope whichever side
    // finishes first.
    QFuture<QStringList> future = promise->future();
    promise->start();
    _pool.start([promise, folder, at] {
        promise->addResult(prepareFolder(folder, at));
        promise->finish();
    });
    const QStringList lines = co_await future;
    for (const QString& line : lines)
        debugPrint(line);
}

void LoggerUtil::info(const QString& tag, const QString& message, const QVariantMap& data) {
    log(LogLevel::info, tag, message, entriesOf(data));
}

void LoggerUtil::warning(const QString& tag, const QString& message, const QVariantMap& data) {
    log(LogLevel::warning, tag, message, entriesOf(data));
}

void LoggerUtil::error(const QString& tag, const QString& message, const QString& errorText,
                       const QString& stackTrace) {
    // A list keeps "error" ahead of "stackTrace"; a map would sort by key.
    LogData data{{QStringLiteral("error"), errorText}};
    if (!stackTrace.isEmpty())
        data.append({QStringLiteral("stackTrace"), stackTrace});
    log(LogLevel::error, tag, message, data);
}

void LoggerUtil::api(const QString& url, const QString& method, const ApiArgs& args) {
    // Arguments that were not given leave no key at all, so a missing status code differs from one
    // of 0. Parameters and body are masked before they reach the entry.
    LogData data{{QStringLiteral("method"), method}, {QStringLiteral("url"), url}};
    if (args.params)
        data.append({QStringLiteral("params"), maskSensitive(*args.params)});
    if (args.body)
        data.append({QStringLiteral("body"), maskSensitive(*args.body)});
    if (args.statusCode)
        data.append({QStringLiteral("statusCode"), *args.statusCode});
    if (args.response)
        data.append({QStringLiteral("response"), truncateResponse(*args.response)});
    if (args.errorMsg)
        data.append({QStringLiteral("error"), *args.errorMsg});
    if (args.durationMs)
        data.append({QStringLiteral("duration"), QString::number(*args.durationMs) + QLatin1String("ms")});
    log(LogLevel::api, QStringLiteral("API"), url, data);
}

void LoggerUtil::homePageLoad(const QString& step, const std::optional<QString>& detail,
                              const QVariantMap& data) {
    LogData entries{{QStringLiteral("step"), step}};
    if (detail)
        entries.append({QStringLiteral("detail"), *detail});
    // Appended last, so step and detail stay in front of the caller's own data.
    entries.append(entriesOf(data));
    log(LogLevel::info, QStringLiteral("首页加载"), step, entries);
}

void LoggerUtil::homePageError(const QString& step, const QString& errorText, const QString& stackTrace) {
    error(QStringLiteral("首页加载"), step, errorText, stackTrace);
}

void LoggerUtil::log(LogLevel level, const QString& tag, const QString& message, const LogData& data) {
    if (_folder.isEmpty())
        return;
    // Exceptions end here with a console line, so a failed log call does not disturb the code that
    // made it.
    try {
        const QString entry = formatEntry(now(), level, tag, message, data);
        debugPrint(consolePrefix(level) + entry);
        _buffer.append(entry);
        // Tests for at least a batch, not exactly one, because the buffer keeps growing while a
        // job runs or after an append has failed.
        if (_buffer.size() >= batchSize)
            startWrite();
    } catch (const std::exception& e) {
        debugPrint(QStringLiteral("【日志系统】写入日志失败: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        debugPrint(QStringLiteral("【日志系统】写入日志失败: 未知错误"));
    }
}

void LoggerUtil::startWrite() {
    // A second job started now would copy the entries the first is still writing and put them in
    // the file twice.
    if (_buffer.isEmpty() || _folder.isEmpty() || _job)
        return;
    auto job = std::make_shared<WriteJob>();
    job->count = _buffer.size();
    // The date is that of the write, so an entry logged just before midnight can land in the next
    // day's file.
    job->path = logFilePath(now().date());
    // The final newline makes the next append begin on its own line.
    job->text = _buffer.join(QLatin1Char('\n')) + QLatin1Char('\n');
    _job = job;
    _pool.start([this, job] {
        job->result = appendToFile(job->path, job->text);
        job->finished = true;
        // Back to the UI thread; dropped if the logger is gone by then.
        QMetaObject::invokeMethod(
            this,
            [this, job] {
                // flush() may already have completed this job and even started another; this late
                // call must then do nothing, or it would remove entries twice.
                if (_job == job)
                    finishWrite();
            },
            Qt::QueuedConnection);
    });
}

void LoggerUtil::finishWrite() {
    // Cleared before the signal goes out, so a slot that logs can start a new write.
    const std::shared_ptr<WriteJob> job = std::move(_job);
    _job.reset();
    const bool ok = job->result.ok;
    // With 12 entries buffered and a count of 10, the last 2 remain. After a failure nothing is
    // removed, and the next log() call tries the larger batch again.
    if (ok)
        _buffer.remove(0, job->count); // entries logged meanwhile stay for the next write
    else
        debugPrint(QStringLiteral("【日志系统】刷新日志文件失败: ") + job->result.error);
    // The restart below is tied to success; otherwise a disk that keeps failing would cause one
    // retry after another without end.
    emit writeFinished(ok);
    // Entries that arrived during the append may already fill a batch.
    if (ok && _buffer.size() >= batchSize)
        startWrite();
}

void LoggerUtil::flush() {
    if (_folder.isEmpty())
        return;
    if (_job) {
        // The worker is done after this, but its queued completion cannot run while this thread is
        // blocked here, so finishWrite() is called directly.
        _pool.waitForDone();
        if (_job && _job->finished)
            finishWrite();
    }
    // finishWrite may have started the next batch; wait for that too before writing the rest here.
    if (_job) {
        _pool.waitForDone();
        if (_job && _job->finished)
            finishWrite();
    }
    // A job still under way owns the front of the buffer, and writing here as well would duplicate
    // those entries.
    if (_buffer.isEmpty() || _job)
        return;
    const qsizetype count = _buffer.size();
    const AppendResult result =
        appendToFile(logFilePath(now().date()), _buffer.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    if (result.ok)
        _buffer.remove(0, count);
    else
        debugPrint(QStringLiteral("【日志系统】刷新日志文件失败: ") + result.error);
}

QVariantMap LoggerUtil::maskSensitive(const QVariantMap& map) {
    static const QStringList sensitive{QStringLiteral("password"), QStringLiteral("confirmPassword"),
                                       QStringLiteral("token")};
    // Masks a copy, so the caller's map stays intact. Nested maps are handled by recursion: a
    // password inside a "user" map is replaced too.
    QVariantMap out = map;
    for (auto it = out.begin(); it != out.end(); ++it) {
        if (sensitive.contains(it.key()))
            it.value() = mask;
        else if (it.value().typeId() == QMetaType::QVariantMap)
            it.value() = maskSensitive(it.value().toMap());
    }
    return out;
}

QString LoggerUtil::truncateResponse(const QString& response) {
    if (response.size() <= maxResponseLength)
        return response; // fewer units than the limit means fewer characters too
    const qsizetype total = charCount(response);
    if (total <= maxResponseLength)
        return response;
    // The cut counts characters, not UTF-16 units, and the note gives the length before cutting.
    return response.left(indexAfterChars(response, maxResponseLength)) +
           QStringLiteral("... (截断，总长度: ") + QString::number(total) + QLatin1Char(')');
}

QString LoggerUtil::levelName(LogLevel level) {
    switch (level) {
    case LogLevel::info:
        return QStringLiteral("INFO");
    case LogLevel::warning:
        return QStringLiteral("WARNING");
    case LogLevel::error:
        return QStringLiteral("ERROR");
    case LogLevel::api:
        return QStringLiteral("API");
    }
    return {};
}

QString LoggerUtil::consolePrefix(LogLevel level) {
    switch (level) {
    case LogLevel::error:
        return QStringLiteral("❌ ");
    case LogLevel::warning:
        // U+FE0F asks for the emoji form of the warning sign.
        return QStringLiteral("\u26A0\uFE0F  ");
    case LogLevel::api:
        return QStringLiteral("🌐 ");
    case LogLevel::info:
        return QStringLiteral("📝 ");
    }
    return {};
}

std::optional<QString> LoggerUtil::encodeJson(const LogData& data) {
    QString out;
    // A failed encoding leaves half-built text in out, so nullopt is returned in its place.
    if (!encodeObject(data, 0, out))
        return std::nullopt;
    return out;
}

QString LoggerUtil::formatEntry(const QDateTime& time, LogLevel level, const QString& tag,
                                const QString& message, const LogData& data) {
    // Gives a line such as "time [INFO   ] [API         ] message", with columns aligned as long
    // as the tag fits twelve characters.
    QString entry = time.toString(kEntryTimeFormat) + QLatin1String(" [") +
                    padRight(levelName(level), kLevelWidth) + QLatin1String("] [") +
                    padRight(tag, kTagWidth) + QLatin1String("] ") + message;
    if (!data.isEmpty()) {
        const std::optional<QString> json = encodeJson(data);
        // A single value that JSON cannot hold switches all of this entry's data to the plain
        // form, so the entry is still logged.
        entry += QStringLiteral("\n    数据: ") + (json ? *json : plainMap(data));
    }
    return entry;
}
