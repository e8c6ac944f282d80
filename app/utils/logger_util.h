#pragma once
// The application's one logger: timestamped entries in a daily file under <documents>/logs, echoed to
// the console with a level marker. Logging never throws and never blocks the UI thread; the file
// work runs on a background thread, one append at a time.
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QVariant>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

enum class LogLevel { info, warning, error, api };

// Writes one line to the debug console (stderr through Qt's message handler). Console-only texts such
// as "【日志系统】..." go through here.
void debugPrint(const QString& line);

class LoggerUtil : public QObject {
    Q_OBJECT
public:
    // An entry's data block, in the order its keys were given.
    using LogData = QList<QPair<QString, QVariant>>;

    struct ApiArgs {
        std::optional<QVariantMap> params, body;
        std::optional<int> statusCode;
        std::optional<QString> response, errorMsg;
        std::optional<qint64> durationMs;
    };

    static constexpr int batchSize = 50;
    static constexpr int maxResponseLength = 1000;
    static constexpr int maxLogAgeDays = 7;
    static inline const QString mask = QStringLiteral("******");

    // The process-wide logger. Tests build their own instances instead.
    static LoggerUtil& instance();

    explicit LoggerUtil(QObject* parent = nullptr);
    ~LoggerUtil() override;

    // Computes the log folder, creates it and removes log files older than a week.
    QCoro::Task<void> init();

    void info(const QString& tag, const QString& message, const QVariantMap& data = {});
    void warning(const QString& tag, const QString& message, const QVariantMap& data = {});
    void error(const QString& tag, const QString& message, const QString& errorText,
               const QString& stackTrace = {});
    void api(const QString& url, const QString& method, const ApiArgs& args = {});
    void homePageLoad(const QString& step, const std::optional<QString>& detail = {},
                      const QVariantMap& data = {});
    void homePageError(const QString& step, const QString& errorText, const QString& stackTrace = {});
    // Logs one entry with its data block in the given key order.
    void log(LogLevel level, const QString& tag, const QString& message, const LogData& data = {});

    // Writes the buffer now, on the calling thread (waits for a running append first). Called at a
    // normal exit and after a global error was logged, so no entry of a run is lost.
    void flush();

    // Copy of `map` with the values of "password", "confirmPassword" and "token" replaced by the mask
    // (also inside nested maps).
    static QVariantMap maskSensitive(const QVariantMap& map);
    // A response text cut to 1000 characters, with its full length noted.
    static QString truncateResponse(const QString& response);
    // The full entry text as written to the file (first line plus the optional data block).
    static QString formatEntry(const QDateTime& time, LogLevel level, const QString& tag,
                               const QString& message, const LogData& data);
    // Two-space indented JSON of the data block; nullopt when a value cannot be written as JSON.
    static std::optional<QString> encodeJson(const LogData& data);
    static QString levelName(LogLevel level);
    static QString consolePrefix(LogLevel level);

    // Seams: the documents folder used by init (default: the platform's documents folder) and the
    // clock used for entry times, file names and log ages.
    void setDocumentsPath(const QString& path);
    void setClockForTest(std::function<QDateTime()> clock);

    QString logFolder() const { return _folder; }
    QString logFilePath(const QDate& date) const;
    qsizetype bufferedCount() const { return _buffer.size(); }
    bool isWriting() const { return _job != nullptr; }

signals:
    // A background append finished (on the UI thread), successfully or not.
    void writeFinished(bool ok);

private:
    struct WriteJob;
    QDateTime now() const;
    void startWrite();
    void finishWrite();

    QString _documentsPath;
    bool _documentsPathSet = false;
    QString _folder;
    QStringList _buffer;
    std::shared_ptr<WriteJob> _job;
    std::function<QDateTime()> _clock;
    QThreadPool _pool;
};

LoggerUtil& logger();
