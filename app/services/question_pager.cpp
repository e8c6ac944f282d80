/*
 * Feeds a practice run with questions, one page at a time, into a single list sized to the whole
 * bank, and keeps the learner's progress as JSON in Prefs. open() reads the saved progress, loads
 * the page it points into, sizes the list and places that page. Later pages come through
 * ensureLoaded() and prefetchAfter(), which share the _loading table so that a page already on its
 * way is not requested twice. Both paths end in place(), which fills the slots, restores saved
 * answers and marks the page as loaded.
 */
#include "services/question_pager.h"

#include "domain/vehicle_rules.h"
#include "services/http_exception.h"
#include "services/local_bank.h"
#include "services/question_service.h"
#include "services/study_context.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"

#include <QCoroSignal>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <algorithm>

namespace {

// Sorted because a QSet has no stable order: the same ids are then written as the same text.
QJsonArray idArray(const QSet<int>& ids) {
    QList<int> sorted(ids.cbegin(), ids.cend());
    std::sort(sorted.begin(), sorted.end());
    QJsonArray array;
    for (int id : sorted)
        array.append(id);
    return array;
}

// Entries that are not numbers are skipped, and a missing or non-array value gives an empty set.
QSet<int> idSet(const QJsonValue& value) {
    QSet<int> ids;
    for (const QJsonValue& v : value.toArray())
        if (v.isDouble())
            ids.insert(v.toInt());
    return ids;
}

// Indexes count from 0 and pages from 1, so index kPageSize - 1 is on page 1 and index kPageSize
// on page 2.
int pageOf(int index) {
    return index / QuestionPager::kPageSize + 1;
}

} // namespace

// A category wins over the mode: category 7 gives "leimu7" whatever the mode is.
QString QuestionPageSource::scope() const {
    return category ? QStringLiteral("leimu") + QString::number(*category) : mode;
}

QuestionPager::QuestionPager(QuestionPageSource source) : _source(std::move(source)) {
    _key = progressKey(_source);
}

QuestionPager::~QuestionPager() = default;

// Learner 12, vehicle 3, an empty exam and category 7 give "practice_progress_12_3_1_leimu7".
// Everyone not signed in shares "guest". Changing the format leaves progress stored under the old
// keys unread.
QString QuestionPager::progressKey(const QuestionPageSource& source) {
    const std::optional<int> learner = study_context::learnerId();
    const QString exam = source.subject.exam.isEmpty() ? QStringLiteral("1") : source.subject.exam;
    return QStringLiteral("practice_progress_%1_%2_%3_%4")
        .arg(learner ? QString::number(*learner) : QStringLiteral("guest"))
        .arg(source.vehicle.id.value_or(0))
        .arg(exam, source.scope());
}

// Absent or malformed text parses to an empty object, which yields index 0 and no answers.
PracticeProgress QuestionPager::readProgress(const QString& key) {
    PracticeProgress progress;
    const QJsonObject stored =
        QJsonDocument::fromJson(Prefs::store().value(key).toString().toUtf8()).object();
    // A negative index would lead to a wrong page and a negative position within it.
    progress.index = std::max(0, stored.value(QStringLiteral("index")).toInt());
    progress.right = idSet(stored.value(QStringLiteral("right")));
    progress.wrong = idSet(stored.value(QStringLiteral("wrong")));
    const QJsonObject answers = stored.value(QStringLiteral("answers")).toObject();
    for (auto it = answers.constBegin(); it != answers.constEnd(); ++it) {
        bool ok = false;
        const int id = it.key().toInt(&ok);
        const QStringList letters = it.value().toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (ok && !letters.isEmpty())
            progress.answers.insert(id, letters);
    }
    // A question is either right or wrong in the tallies.
    progress.wrong.subtract(progress.right);
    return progress;
}

// Must stay in step with readProgress: answers are keyed by the id as text, with the letters
// joined by commas, such as "15": "A,C".
void QuestionPager::storeProgress(const PracticeProgress& progress) {
    QJsonObject answers;
    for (auto it = progress.answers.constBegin(); it != progress.answers.constEnd(); ++it)
        answers.insert(QString::number(it.key()), it.value().join(QLatin1Char(',')));
    const QJsonObject stored{{QStringLiteral("index"), progress.index},
                             {QStringLiteral("right"), idArray(progress.right)},
                             {QStringLiteral("wrong"), idArray(progress.wrong)},
                             {QStringLiteral("answers"), answers}};
    Prefs::store().setValue(_key, QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
}

QCoro::Task<std::shared_ptr<QuestionPager>> QuestionPager::open(QuestionPageSource source) {
    std::shared_ptr<QuestionPager> pager(new QuestionPager(std::move(source)));
    PracticeProgress progress = readProgress(pager->_key);
    const QuestionPageSource& s = pager->_source;
    int page = pageOf(progress.index);
    QuestionPage first = co_await loadQuestionPage(s.subject, s.vehicle, s.mode, s.category, page);
    // Captures by reference, so after a restart from page 1 it counts with the new page. The
    // reported total is raised if the page itself proves that more questions exist.
    const auto totalOf = [&] {
        return std::max(first.total, (page - 1) * kPageSize + int(first.questions.size()));
    };
    const int at = progress.index - (page - 1) * kPageSize;
    // Taken up again only where there is something left to do: a bank that shrank below the question,
    // or a practice whose last question was answered, starts afresh.
    const bool missing = at >= first.questions.size();
    // With 120 questions, index 119 counts as finished only if that question has a saved answer.
    // Testing `missing` first keeps questions[at] within bounds.
    const bool finished = !missing && progress.index >= totalOf() - 1 && first.questions[at].id &&
                          progress.answers.contains(*first.questions[at].id);
    if (missing || finished) {
        progress = {};
        if (page != 1) {
            page = 1;
            first = co_await loadQuestionPage(s.subject, s.vehicle, s.mode, s.category, page);
        }
    }
    // Progress and list size must be set before place(), which reads the saved answers and drops
    // whatever lies beyond the list's end.
    pager->_progress = progress;
    pager->_questions->resize(totalOf());
    pager->place(page, first.questions);
    // From the local bank every page is at hand: read them all now, so that a newer bank arriving
    // during the practice never mixes with the questions it started with.
    const BankScope scope{question_service::langParam(), s.subject.examNumber(),
                          vehicle_rules::vehicleCode(s.vehicle)};
    if (LocalBank::current().isComplete(scope)) {
        // An empty bank gives page 1, which is already loaded, so the loop requests nothing.
        const int pages = pageOf(std::max(0, pager->total() - 1));
        for (int other = 1; other <= pages; ++other) {
            if (pager->_loadedPages.contains(other))
                continue;
            const QuestionPage more =
                co_await loadQuestionPage(s.subject, s.vehicle, s.mode, s.category, other);
            pager->place(other, more.questions);
        }
    }
    co_return pager;
}

// The range check comes first because -1 / kPageSize is 0, which would pass for page 1.
bool QuestionPager::isLoaded(int index) const {
    return index >= 0 && index < _questions->size() && _loadedPages.contains(pageOf(index));
}

void QuestionPager::place(int page, const QuestionList& questions) {
    const int first = (page - 1) * kPageSize;
    // With 45 slots, a page starting at slot 40 fills at most 5; one starting past the end fills
    // none.
    const int count = std::min(int(questions.size()), std::max(0, int(_questions->size()) - first));
    for (int i = 0; i < count; ++i) {
        QuestionModel q = questions[i];
        if (q.id)
            if (const auto it = _progress.answers.constFind(*q.id); it != _progress.answers.cend()) {
                q.userAnswer = *it;
                q.isSubmitted = true;
            }
        (*_questions)[first + i] = std::move(q);
    }
    // Marked before the signal, so a listener that calls isLoaded() already gets true.
    _loadedPages.insert(page);
    emit pageLoaded(first, count);
}

QCoro::Task<bool> QuestionPager::ensureLoaded(int index) {
    if (index < 0 || index >= _questions->size())
        co_return false;
    if (isLoaded(index))
        co_return true;
    const int page = pageOf(index);
    std::shared_ptr<SharedRun> load = _loading.value(page);
    if (!load) {
        load = std::make_shared<SharedRun>();
        // Registered before the load starts: a load that finished at once would otherwise find no
        // entry to remove, and the late one would stay behind.
        _loading.insert(page, load);
        runDetached(loadPage(page, load));
    }
    // The pager may be destroyed during the wait; the result is then false and no member is
    // touched. A failed load also gives false.
    QPointer<QuestionPager> self(this);
    co_await SharedRun::waitFor(load);
    co_return self && self->isLoaded(index);
}

// Starts the next page without waiting for it. If a page held 20 questions, index 17 would give
// next = 20, a distance of 3 to compare with kPrefetchDistance.
void QuestionPager::prefetchAfter(int index) {
    const int next = (pageOf(index)) * kPageSize; // the first question of the next page
    if (next >= _questions->size() || next - index > kPrefetchDistance || isLoaded(next) ||
        _loading.contains(pageOf(next)))
        return;
    auto load = std::make_shared<SharedRun>();
    _loading.insert(pageOf(next), load);
    runDetached(loadPage(pageOf(next), load));
}

QCoro::Task<void> QuestionPager::loadPage(int page, std::shared_ptr<SharedRun> load) {
    QPointer<QuestionPager> self(this);
    // Runs on every way out. The entry is removed before finish() wakes the waiters, so one that
    // asks again after a failure starts a new load.
    const auto done = qScopeGuard([this, self, page, load] {
        if (self && _loading.value(page) == load)
            _loading.remove(page);
        load->finish();
    });
    // Copied into the coroutine, since _source goes away with the pager if that is destroyed
    // during the load.
    const QuestionPageSource source = _source;
    QString failure;
    QuestionPage loaded;
    try {
        loaded =
            co_await loadQuestionPage(source.subject, source.vehicle, source.mode, source.category, page);
    } catch (...) {
        failure = loadFailureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        debugPrint(QStringLiteral("第") + QString::number(page) + QStringLiteral("页题目加载失败：") +
                   failure);
        // The page stays out of _loadedPages, so a later ensureLoaded() can request it again.
        emit loadFailed(failure);
        co_return;
    }
    place(page, loaded.questions);
}
