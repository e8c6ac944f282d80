#pragma once
// The question bank kept on this machine, so that study goes on without a connection.
//
// One SQLite file per server address (questions are not personal), holding for every language,
// subject and vehicle type the learner has studied the whole bank in bank order, the ids of the
// selected set (精选) and the bank revision the server reported. A bank is refreshed in the background
// when the server's revision differs from the stored one: pages are written as they arrive (a cut
// download goes on from the next page), into a generation of their own that replaces the old one in
// one transaction once complete, so a session in progress never sees a half-written bank.
//
// Requests for bank questions (every practice mode, the selected set, a category, the mock-exam paper,
// counts) are answered from a complete local bank without asking the server. The answer is the bytes
// the server would send, so every loader reads it unchanged. Other read-only answers (settings,
// vehicle types, special banks, signs, the session record) are kept as they last arrived and answer
// in place of a server that cannot be reached.
//
// A file that fails `PRAGMA quick_check` on opening is set aside and the bank downloaded again.
// Nothing here throws to its callers.
#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

// Which bank: the server's `lang` ("zh", "ug"), `exam` (subject number) and `car` (vehicle code).
struct BankScope {
    QString lang;
    int exam = 1;
    QString car;

    QString key() const;
    bool isValid() const { return !lang.isEmpty() && !car.isEmpty() && exam > 0; }
    bool operator==(const BankScope&) const = default;
};

class LocalBank : public QObject {
    Q_OBJECT
public:
    // Questions asked per page while downloading.
    static constexpr int kDownloadPage = 500;

    struct Status {
        qint64 revision = -1; // of the complete bank; -1 when there is none
        bool complete = false;
        int questions = 0; // of the complete bank
        QDateTime updatedAt;
        // A download under way or cut short: how far it got.
        bool downloading = false;
        int downloaded = 0;
        int downloadTotal = 0;
    };

    // Whether banks are kept and answer at all (on by default). Tests of other parts turn it off so that
    // their servers' answers are not replaced by a bank kept from an earlier test.
    static void setEnabled(bool enabled);
    static bool isEnabled();

    // Opens (or creates) the bank at `path`.
    explicit LocalBank(QString path, QObject* parent = nullptr);
    ~LocalBank() override;

    // The bank of the server the application talks to now (Net's base address), opened on first use and
    // again when the address changes. Lives as long as the application object.
    static LocalBank& current();
    // Where the bank of the server at `baseUrl` lives.
    static QString pathForServer(const QString& baseUrl);

    QString path() const { return _path; }
    bool isOpen() const { return _open; }
    // Where a damaged file was set aside at opening, "" when none was.
    QString setAsidePath() const { return _setAside; }

    Status status(const BankScope& scope) const;
    bool isComplete(const BankScope& scope) const { return status(scope).complete; }
    // Bytes on disk (the database and its log).
    qint64 diskBytes() const;
    // Forgets every bank (the kept answers stay); a download under way stops without storing more.
    void clear();

    // The answer the server would give to `path` with `fields`, from a complete local bank; none when
    // the bank does not hold what is asked (another scope, a personal list, an unknown path).
    std::optional<QByteArray> answer(const QString& path, const QVariantMap& fields) const;
    // Bank questions by id in the order given, as the server's question records (compact JSON); ids the
    // bank does not hold are left out.
    QList<QByteArray> questionsById(const BankScope& scope, const QList<int>& ids) const;

    // The last answer to a read-only request, kept per request (path and fields, the token left out).
    void keepReply(const QString& path, const QVariantMap& fields, const QByteArray& body);
    std::optional<QByteArray> keptReply(const QString& path, const QVariantMap& fields) const;

    // Brings the bank of `scope` up to the server's revision: asks the revision (one small request)
    // and downloads what is missing. Runs once per scope at a time (a second call waits for the first).
    // True when the bank is complete and current afterwards.
    QCoro::Task<bool> refresh(BankScope scope);
    // Whether a refresh of `scope` is running.
    bool isRefreshing(const BankScope& scope) const { return _running.contains(scope.key()); }

    // Test seams: stops a download after this many pages (0: no stop), as a cut connection would; asks
    // pages of this many questions.
    void setPageLimitForTest(int pages) { _pageLimitForTest = pages; }
    void setPageSizeForTest(int size) { _pageSize = size; }

signals:
    // Download of `scope`: `percent` 0..100.
    void progress(const BankScope& scope, int percent);
    // A refresh of `scope` ended; `ok` as refresh() returns.
    void refreshed(const BankScope& scope, bool ok);
    // The bank was cleared.
    void cleared();
    // Every picture of the bank of `scope` is in the picture cache.
    void picturesKept(const BankScope& scope);

private:
    struct Loaded;
    // The complete bank of `scope` in memory (read on first use after each new revision); null when none.
    std::shared_ptr<const Loaded> loaded(const BankScope& scope) const;
    bool openFile();
    bool createSchema();
    QCoro::Task<bool> download(BankScope scope, qint64 revision);
    // Fetches the bank's pictures into the picture cache, once per revision.
    QCoro::Task<void> keepPictures(BankScope scope);
    void finishDownload(const BankScope& scope, qint64 revision, int total);

    QString _path;
    QString _connection;
    QString _setAside;
    bool _open = false;
    int _pageLimitForTest = 0;
    int _pageSize = kDownloadPage;
    QSet<QString> _running;
    mutable QHash<QString, std::shared_ptr<const Loaded>> _loaded;
    int _clears = 0; // how often the bank was emptied: a download that sees it change stops
    QHash<QString, qint64> _picturesKept; // revision whose pictures were fetched, per scope
};

Q_DECLARE_METATYPE(BankScope)
