#pragma once
// A practice that goes through a whole bank in order (顺序练习, one category, one question type), read
// from the server page by page as the learner advances, and taken up again where the learner left it:
// the question, the session's tallies and its answers are kept per account, vehicle type, subject and
// practice.
//
// The question list holds an entry for every question of the practice; entries of pages not loaded
// yet are empty placeholders (no id) until their page arrives.
#include "models/question_model.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "utils/async.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>

// What a paged practice reads: the subject's questions of one server mode ("order" the whole bank,
// "danxuan"/"panduan"/"duoxuan"/"pic" one question type), or of one category.
struct QuestionPageSource {
    SubjectType subject;
    VehicleType vehicle;
    QString mode = QStringLiteral("order");
    std::optional<int> category;

    // The practice's part of the key its progress is kept under: "order", "danxuan", "leimu3".
    QString scope() const;
};

// Where a learner is in a paged practice.
struct PracticeProgress {
    int index = 0;   // the question shown last
    QSet<int> right; // the session's tallies
    QSet<int> wrong;
    QHash<int, QStringList> answers; // judged answers by question id
};

class QuestionPager : public QObject {
    Q_OBJECT
public:
    static constexpr int kPageSize = 200;
    // The next page starts loading once the learner is this close to the end of the loaded ones.
    static constexpr int kPrefetchDistance = 20;

    // Reads the learner's progress in this practice and the page holding the question to take up again
    // (the first page for a new practice, or one whose every question was answered). Throws like the
    // loaders. A practice without questions gives an empty list.
    static QCoro::Task<std::shared_ptr<QuestionPager>> open(QuestionPageSource source);

    ~QuestionPager() override;

    const QuestionPageSource& source() const { return _source; }
    const std::shared_ptr<QuestionList>& questions() const { return _questions; }
    int total() const { return int(_questions->size()); }
    bool isLoaded(int index) const;
    // The progress as it was when the practice opened.
    const PracticeProgress& progress() const { return _progress; }

    // Loads the page holding `index` (once, however many ask at the same time); false when it could not
    // be loaded (the failure is announced by loadFailed()).
    QCoro::Task<bool> ensureLoaded(int index);
    // Starts loading the page after `index`'s when `index` is near its end and that page is not loaded.
    void prefetchAfter(int index);
    // Keeps the learner's progress (written to the preferences at once).
    void storeProgress(const PracticeProgress& progress);

    // The key the progress of `source` is kept under for the signed-in learner.
    static QString progressKey(const QuestionPageSource& source);
    static PracticeProgress readProgress(const QString& key);

signals:
    // Questions [first, first + count) arrived.
    void pageLoaded(int first, int count);
    // A page could not be loaded; `text` says why, for the learner.
    void loadFailed(const QString& text);

private:
    explicit QuestionPager(QuestionPageSource source);
    // Puts `page`'s questions in place, with the stored answers over them.
    void place(int page, const QuestionList& questions);
    QCoro::Task<void> loadPage(int page, std::shared_ptr<SharedRun> load);

    QuestionPageSource _source;
    QString _key;
    PracticeProgress _progress;
    std::shared_ptr<QuestionList> _questions = std::make_shared<QuestionList>();
    QSet<int> _loadedPages;
    QHash<int, std::shared_ptr<SharedRun>> _loading;
};

// How a practice page opens beyond its session kind: a title of its own (the category's or question
// type's name, the bank's), and a pager for a practice read page by page.
struct PracticeOptions {
    QString title;
    std::shared_ptr<QuestionPager> pager;
};
