/*
 * Keeps one practice session consistent while the learner answers, moves about, listens and
 * leaves. An answer enters through handleAnswer or confirmAnswer and reaches submit, which writes
 * it into the shared question record, judges it, updates the right, wrong and wrong-book sets, and
 * records it in the history. Moves go through handleTapTargetIndex, which waits for the pager when
 * the page is not there yet. Visible state is changed through small setters that signal when a
 * value really differs, so the order of setter calls decides what a slot sees. List changes made
 * before the stored lists arrive are kept apart and laid over them on arrival; handleExit saves
 * them.
 */
#include "practice/practice_controller.h"

#include "services/audio_player.h"
#include "services/question_pager.h"
#include "services/study_history.h"
#include "services/study_lists.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/study_clock.h"
#include "utils/voice_url.h"

#include <QCoroSignal>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <algorithm>

namespace {

QString idText(const std::optional<int>& id) {
    return id ? QString::number(*id) : QStringLiteral("null");
}

QString answerText(const QStringList& answer) {
    return QLatin1Char('[') + answer.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// A loaded list with this session's decisions applied over it.
QSet<int> withChanges(const QList<int>& loaded, const StudyListChanges& changes) {
    // Removals come before additions, so an id present in both sets would end up in the result.
    // Loaded [1, 2, 3] with removed {2} and added {4} gives {1, 3, 4}.
    QSet<int> ids(loaded.cbegin(), loaded.cend());
    ids.subtract(changes.removed);
    ids.unite(changes.added);
    return ids;
}

// Repeated ids count once, which makes a stored list comparable with the size of a shown set: [5,
// 5, 7] gives 2.
int distinctCount(const QList<int>& ids) {
    return int(QSet<int>(ids.cbegin(), ids.cend()).size());
}

} // namespace

// A null question list becomes an empty one, so the methods below can dereference _questions
// without a null check.
PracticeController::PracticeController(StudyLists* lists, std::shared_ptr<QuestionList> questions,
                                       VehicleType licenseType, SubjectType subjectType,
                                       AudioPlayer* audioPlayer, QObject* parent)
    : QObject(parent), _lists(lists),
      _questions(questions ? std::move(questions) : std::make_shared<QuestionList>()),
      _licenseType(std::move(licenseType)), _subjectType(std::move(subjectType)),
      _audioPlayer(audioPlayer ? audioPlayer : new MediaAudioPlayer(this)) {
    if (!_audioPlayer->parent())
        _audioPlayer->setParent(this);
    // The controller is the connection's context object, so the lambda is disconnected with it
    // even when a player owned elsewhere lives on. The raw message goes to the log; its prefix
    // selects which translated notice the learner gets.
    connect(_audioPlayer, &AudioPlayer::failed, this, [this](const QString& message) {
        debugPrint(QStringLiteral("播放失败：") + message);
        emit learnerNotice(message.startsWith(AudioPlayer::kNoSoundOutput) ? qtTrId(kNoSoundOutputText)
                                                                           : qtTrId(kCannotPlayText));
    });
}

PracticeController::~PracticeController() {
    Registry::remove<PracticeController>(this);
}

// The cards are dropped first in both directions: leaving review keeps none, and entering it again
// starts from what the history holds.
void PracticeController::setReviewMode(bool on) {
    _reviewMode = on;
    _reviewCards.clear();
    if (!on)
        return;
    StudyHistory& history = StudyHistory::current();
    // Answers of the page just left may still wait to be written.
    history.flush();
    for (const ReviewCard& card : history.reviewCards(exam(), vehicleId()))
        _reviewCards.insert(card.questionId, card);
}

std::optional<ReviewCard> PracticeController::reviewCard(int id) const {
    const auto it = _reviewCards.constFind(id);
    if (it == _reviewCards.cend())
        return std::nullopt;
    return *it;
}

// From here on the session works on the pager's own list, so the list given to the constructor is
// no longer used. The tallies and answers have to be taken over before anything is stored, because
// storeProgress writes a complete snapshot and would otherwise replace the earlier progress with
// empty sets.
void PracticeController::setPager(std::shared_ptr<QuestionPager> pager) {
    _pager = std::move(pager);
    if (!_pager)
        return;
    _questions = _pager->questions();
    const PracticeProgress& progress = _pager->progress();
    _answers = progress.answers;
    setSessionRightIds(progress.right);
    setSessionWrongIds(progress.wrong);
    // Announces the records of the arrived page one by one: first 20 and count 10 signal the
    // indexes 20 to 29.
    connect(_pager.get(), &QuestionPager::pageLoaded, this, [this](int first, int count) {
        for (int i = first; i < first + count; ++i)
            emit questionChanged(i);
    });
    connect(_pager.get(), &QuestionPager::loadFailed, this, &PracticeController::learnerNotice);
}

void PracticeController::start() {
    // Question 0 is the fall-back when there is no pager or the page of the stored index is not
    // loaded; start() does not wait for a page.
    int index = 0;
    if (_pager && _pager->isLoaded(_pager->progress().index))
        index = _pager->progress().index;
    if (index < _questions->size()) {
        const QuestionModel first = _questions->at(index);
        // _currentIndex is 0 from construction, so starting on question 0 normally emits no
        // currentIndexChanged. A view must read the index itself for its first drawing.
        setCurrentIndex(index);
        setCurrentQuestion(first);
        setSelectedAnswers(first.userAnswer);
        setSubmitted(first.isSubmitted);
        if (_pager)
            _pager->prefetchAfter(index);
        // With reading aloud on, the first question is read too, not only the ones moved to.
        if (_audioEnabled && !first.questionVoice.value_or(QString()).isEmpty())
            handlePlayQuestionContent();
    }
    // Registration comes after the first question is set, so a lookup finds a filled controller.
    // It also happens for an empty list, where no question is shown.
    Registry::put<PracticeController>(this);
}

// Does nothing without a pager, so submit can call it unconditionally. The snapshot is built from
// the fields, which must therefore be up to date before the call.
void PracticeController::storeProgress() {
    if (!_pager)
        return;
    PracticeProgress progress;
    progress.index = _currentIndex;
    progress.right = _sessionRightIds;
    progress.wrong = _sessionWrongIds;
    progress.answers = _answers;
    _pager->storeProgress(progress);
}

QCoro::Task<void> PracticeController::initPageInfo() {
    // Both loads are under way before either is awaited; each applies its list when it arrives.
    QCoro::Task<void> collection = loadCollection();
    QCoro::Task<void> wrongBook = loadWrongBook();
    co_await std::move(collection);
    co_await std::move(wrongBook);
}

QCoro::Task<void> PracticeController::loadCollection() {
    // The controller may be destroyed while the list is on its way; self turns null then, and the
    // check must come before any member is used.
    QPointer<PracticeController> self(this);
    const QList<int> ids = co_await _lists->collection(lan(), exam(), vehicleId());
    if (!self)
        co_return;
    _collectionLoaded = true;
    setCollectionIds(withChanges(ids, _collectionChanges));
}

QCoro::Task<void> PracticeController::loadWrongBook() {
    QPointer<PracticeController> self(this);
    const QList<int> ids = co_await _lists->wrongBook(lan(), exam(), vehicleId());
    if (!self)
        co_return;
    // Set even when the list came back empty: from now on saveAndReport takes the count from the
    // shown set instead of the stored list.
    _wrongBookLoaded = true;
    // An empty list leaves exactly this session's wrong answers, which is what was shown before.
    setWrongIds(withChanges(ids, _wrongBookChanges));
}

void PracticeController::handleAnswer(const QString& letter) {
    debugPrint(QStringLiteral("选择了答案： ") + letter);
    // Keeps a question to one judgement; without this, another tap would write a second history
    // record and judge again.
    if (_submitted) {
        debugPrint(QStringLiteral("已经提交过了，不可重复提交"));
        return;
    }
    if (!_currentQuestion)
        return;

    QStringList answer = _selectedAnswers;
    if (_currentQuestion->isMultiple()) {
        // Letters are chosen and taken back until the learner confirms the selection.
        if (answer.contains(letter))
            answer.removeAll(letter);
        else
            answer.append(letter);
        // The open selection goes into the question's record too, so it is still there when the
        // learner moves away and comes back. Tapping A, C, A leaves [C].
        storeAnswer(answer, false);
        debugPrint(QStringLiteral("[多选]答案结果：") + idText(_currentQuestion->id) + QLatin1Char(' ') +
                   answerText(answer));
        return;
    }
    submit(QStringList{letter});
}

bool PracticeController::canConfirm() const {
    return _currentQuestion && _currentQuestion->isMultiple() && !_submitted && !_selectedAnswers.isEmpty();
}

void PracticeController::confirmAnswer() {
    if (!canConfirm())
        return;
    // The letters in alphabetical order, as the answer card and the history show them.
    QStringList answer = _selectedAnswers;
    // Taps are kept in the order they were made, so choosing C and then A arrives here as [C, A]
    // and is submitted as [A, C].
    answer.sort();
    submit(answer);
}

// Requires a shown question; both callers check that before calling.
void PracticeController::submit(const QStringList& answer) {
    const std::optional<int> id = _currentQuestion->id;
    // Judged on a copy: the signals below may move the page to another question.
    QuestionModel judged = *_currentQuestion;
    judged.userAnswer = answer;
    // Locks the question before it is judged, so a slot that reacts by calling handleAnswer for
    // the same question is turned away.
    storeAnswer(answer, true);
    debugPrint(QStringLiteral("答案结果：") + idText(id) + QLatin1Char(' ') + answerText(answer));

    const bool right = judged.isUserAnswerRight();
    // The session and the history decide about the wrong book by the same time.
    const QDateTime at = study_clock::now();
    // The answer map and the sets changed by judge must both be filled before storeProgress, or
    // the stored progress would lack this answer.
    if (id)
        _answers.insert(*id, answer);
    judge(id, right, at);
    storeProgress();
    // A question without an id is still judged and can open the dialog, but leaves no history
    // record.
    if (id)
        StudyHistory::current().record(
            {*id, exam(), vehicleId(), judged.cate, right,
             _reviewMode ? QString::fromLatin1(StudyHistory::kReviewMode) : QStringLiteral("practice"),
             at.toMSecsSinceEpoch()});
    if (!right) {
        // Cleared before the request is raised: handleAnalysisDialogConfirm ignores a request that
        // already counts as confirmed, and a slot may answer the request at once.
        setAnalysisConfirmed(false);
        setAnalysisDialogRequested(true);
        return;
    }
    // Being tied to this object, the timer does not fire after the controller is destroyed. Wrong
    // answers returned above, so they never move on by themselves.
    if (_autoNext)
        QTimer::singleShot(kAutoNextDelayMs, this, &PracticeController::handleNext);
}

void PracticeController::storeAnswer(const QStringList& answer, bool submit) {
    // Taken once, so the closing questionChanged names the answered record even if a slot moved to
    // another question in between.
    const int index = _currentIndex;
    if (index < 0 || index >= _questions->size())
        return;
    QuestionModel& record = (*_questions)[index];
    record.userAnswer = answer;
    if (submit)
        record.isSubmitted = true;
    // The setters below emit signals, and a slot may change the list; the copy stays valid where
    // the reference might not.
    const QuestionModel stored = record;
    if (submit)
        setSubmitted(true);
    setSelectedAnswers(answer);
    setCurrentQuestion(stored);
    emit questionChanged(index);
}

// Updates the sets and the wrong-book change, but writes neither a history record nor the pager's
// progress; submit adds those.
void PracticeController::updateRightWrong(std::optional<int> id, bool isRight) {
    judge(id, isRight, study_clock::now());
}

void PracticeController::judge(std::optional<int> id, bool isRight, const QDateTime& at) {
    if (!id)
        return;
    // In review the question's box decides whether a right answer takes it out of the wrong book.
    bool leavesBook = isRight;
    if (_reviewMode) {
        // The schedule returns the question's next card, or none when it is finished with review.
        // A right answer that still yields a card counts as right for the session but leaves the
        // question in the wrong book.
        const std::optional<ReviewCard> next =
            review_schedule::afterReviewAnswer(reviewCard(*id), *id, isRight, at);
        if (next)
            _reviewCards.insert(*id, *next);
        else
            _reviewCards.remove(*id);
        leavesBook = !next;
    }
    // Changed as copies and handed to the setters at the end, because assign compares old with
    // new: editing the fields in place would make them equal and suppress the signals.
    QSet<int> right = _sessionRightIds;
    QSet<int> wrong = _sessionWrongIds;
    QSet<int> book = _wrongIds;
    if (isRight) {
        // An id sits in one of the two session sets at most, so their sizes count questions, not
        // attempts. Question 12 answered wrong and later right moves from wrong to right.
        right.insert(*id);
        wrong.remove(*id);
        // A wrong-book question answered right in practice leaves the book (in review, from the last box).
        if (leavesBook) {
            // The removal is noted even when the shown book lacks the id: the stored book may not
            // have arrived yet, and loadWrongBook then applies the noted change to it.
            book.remove(*id);
            _wrongBookChanges.remove(*id);
            _lists->keepWrongBookChange(lan(), exam(), vehicleId(), *id, false);
        }
    } else {
        wrong.insert(*id);
        right.remove(*id);
        book.insert(*id);
        _wrongBookChanges.add(*id);
        _lists->keepWrongBookChange(lan(), exam(), vehicleId(), *id, true);
    }
    setSessionRightIds(right);
    setSessionWrongIds(wrong);
    setWrongIds(book);
}

void PracticeController::toggleCollection() {
    if (!_currentQuestion || !_currentQuestion->id)
        return;
    const int id = *_currentQuestion->id;
    QSet<int> ids = _collectionIds;
    // QSet::remove reports whether the id was there, so one call both tests and takes out. With
    // {4, 9}, toggling 9 removes it and collect is false; toggling 5 removes nothing, so collect
    // is true and 5 is inserted.
    const bool collect = !ids.remove(id);
    if (collect) {
        ids.insert(id);
        _collectionChanges.add(id);
    } else {
        _collectionChanges.remove(id);
    }
    _lists->keepCollectionChange(lan(), exam(), vehicleId(), id, collect);
    setCollectionIds(ids);
}

void PracticeController::handleNext() {
    if (_questions->isEmpty())
        return;
    // Stays on the last question at the end: with 10 questions and index 9, min(10, 9) is 9. That
    // question is then shown afresh, which stops the sound and clears the dialog state. The cast
    // gives std::min two values of the same type.
    handleTapTargetIndex(std::min(_currentIndex + 1, int(_questions->size()) - 1));
}

void PracticeController::handlePrevious() {
    if (_questions->isEmpty())
        return;
    handleTapTargetIndex(std::max(_currentIndex - 1, 0));
}

void PracticeController::handleTapTargetIndex(int index) {
    if (index < 0 || index >= _questions->size())
        return;
    // The shown question stays as it is while its successor loads; just the wish is noted, and a
    // later wish overwrites it.
    if (_pager && !_pager->isLoaded(index)) {
        _wantedIndex = index;
        runDetached(showWhenLoaded(index));
        return;
    }
    // A direct move cancels a pending one: no valid index equals -1, so a page arriving late
    // cannot pull the learner away.
    _wantedIndex = -1;
    stopAudioPlay();
    setAnalysisDialogRequested(false);
    setAnalysisConfirmed(false);
    setAnalysisDialogActive(false);

    // A copy, because the setters below emit signals whose slots may change the list. The index is
    // set before the question, as storeAnswer writes to the record at _currentIndex.
    const QuestionModel question = (*_questions)[index];
    setCurrentIndex(index);
    setCurrentQuestion(question);
    // An answered question shows its answer and stays locked.
    setSelectedAnswers(question.userAnswer);
    setSubmitted(question.isSubmitted);
    // A missing recording is tested here because handlePlayQuestionContent would tell the learner
    // about it, which is wanted for a tap on the play button but not on each move.
    if (_audioEnabled && !question.questionVoice.value_or(QString()).isEmpty())
        handlePlayQuestionContent();
    if (_pager) {
        // Must follow setCurrentIndex, since the index stored is the current one.
        storeProgress();
        _pager->prefetchAfter(index);
    }
}

QCoro::Task<void> PracticeController::showWhenLoaded(int index) {
    QPointer<PracticeController> self(this);
    // The coroutine holds its own share of the pager, which keeps it alive across the await even
    // if the controller goes.
    const std::shared_ptr<QuestionPager> pager = _pager;
    const bool loaded = co_await pager->ensureLoaded(index);
    // Shown only if it is still the question the learner asked for last.
    if (self && loaded && _wantedIndex == index)
        handleTapTargetIndex(index);
}

void PracticeController::handlePlayQuestionContent() {
    if (!_currentQuestion)
        return;
    const QString url = resolveVoiceUrl(_currentQuestion->questionVoice.value_or(QString()));
    if (url.isEmpty()) {
        debugPrint(QStringLiteral("本题没有读题音频 id=") + idText(_currentQuestion->id));
        emit learnerNotice(qtTrId(kNoRecordingText));
        return;
    }
    // playQuestionVoice resolves its argument once more, so this relies on resolveVoiceUrl
    // accepting its own result.
    playQuestionVoice(url);
}

void PracticeController::handlePlayAnalysisContent() {
    if (!_currentQuestion)
        return;
    const QString raw = _currentQuestion->explainVoice.value_or(QString());
    debugPrint(QStringLiteral("播放解析：") + raw);
    QString url = resolveVoiceUrl(raw);
    // No skill recording (or a video): the question's own reading instead.
    if (url.isEmpty() || !isAudioVoicePath(url))
        url = resolveVoiceUrl(_currentQuestion->questionVoice.value_or(QString()));
    if (url.isEmpty()) {
        debugPrint(QStringLiteral("本题没有语音技巧音频 id=") + idText(_currentQuestion->id));
        emit learnerNotice(qtTrId(kNoRecordingText));
        return;
    }
    playQuestionVoice(url);
}

// The running recording stops before the path is examined, so a path turned down below leaves
// silence. Those refusals are logged without a learner notice.
void PracticeController::playQuestionVoice(const QString& path) {
    stopAudioPlay();
    const QString url = resolveVoiceUrl(path);
    if (!url.isEmpty() && !isAudioVoicePath(url)) {
        debugPrint(QStringLiteral("跳过非音频：") + url);
        return;
    }
    debugPrint(QStringLiteral("播放语言：") + url);
    if (url.isEmpty())
        return;
    // The path came from the server: never a local file outside our cache, never a network share.
    const std::optional<QUrl> source = playableVoiceUrl(path);
    if (!source) {
        debugPrint(QStringLiteral("播放失败：") + QStringLiteral("不允许播放的地址 ") + url);
        return;
    }
    _audioPlayer->play(*source);
}

void PracticeController::stopAudioPlay() {
    _audioPlayer->stop();
}

// Tests and claims in one step. After true, the claim lasts until endAnalysisDialogPresentation or
// a move to a question; until then further calls get false.
bool PracticeController::tryBeginAnalysisDialog() {
    if (_analysisDialogActive)
        return false;
    setAnalysisDialogActive(true);
    return true;
}

void PracticeController::endAnalysisDialogPresentation() {
    setAnalysisDialogActive(false);
}

void PracticeController::handleAnalysisDialogConfirm() {
    if (_analysisDialogRequested && !_analysisConfirmed) {
        // Confirmed is set before the request is withdrawn, so a slot on the withdrawal can tell a
        // confirmation from a move, which withdraws the request while confirmed is still false.
        setAnalysisConfirmed(true);
        setAnalysisDialogRequested(false);
    }
}

QCoro::Task<void> PracticeController::handleExit() {
    std::shared_ptr<SharedRun> run = _exitRun;
    if (!run) {
        run = std::make_shared<SharedRun>();
        // Stored before the save starts, because the coroutine may run to its end at once; its
        // cleanup clears _exitRun only if it finds this run there.
        _exitRun = run;
        // The lists see the save through even when the page and this controller go first.
        runDetached(_lists->runSave(saveAndReport(run)));
    }
    co_await SharedRun::waitFor(run);
}

QCoro::Task<void> PracticeController::saveAndReport(std::shared_ptr<SharedRun> run) {
    QPointer<PracticeController> self(this);
    // Waiters are released however the save ends; a later handleExit starts a new one.
    const auto release = qScopeGuard([this, self, run] {
        if (self && _exitRun == run)
            _exitRun.reset();
        run->finish();
    });
    debugPrint(QStringLiteral("处理页面离开事件， 保存错题信息，保存收藏信息"));
    // Everything the save needs is taken now: the learner may leave the page (and this controller go)
    // before it ends.
    const QPointer<StudyLists> lists(_lists);
    const QString lan = this->lan();
    const QString exam = this->exam();
    const int vehicleId = this->vehicleId();
    const StudyListChanges collection = _collectionChanges;
    const StudyListChanges wrongBook = _wrongBookChanges;
    const bool wrongBookLoaded = _wrongBookLoaded;
    const bool collectionLoaded = _collectionLoaded;
    const QSet<int> wrongIds = _wrongIds;
    const QSet<int> collectionIds = _collectionIds;

    // An unchanged collection is not saved, whereas the wrong book is handed over below even
    // without changes. lists is tested again after each await because it may have been destroyed
    // meanwhile.
    if (!collection.isEmpty() && lists)
        co_await lists->saveCollection(lan, exam, vehicleId, collection);
    if (!lists)
        co_return;
    co_await lists->saveWrongBook(lan, exam, vehicleId, wrongBook);
    if (!lists)
        co_return;

    // Before the lists arrived the shown sets hold only this session's changes; the stored lists, which
    // the saves just wrote with the changes applied, are then the better count.
    const int wrongCount =
        wrongBookLoaded ? int(wrongIds.size()) : distinctCount(lists->storedWrongBook(lan, exam, vehicleId));
    const int collectionCount = collectionLoaded
                                    ? int(collectionIds.size())
                                    : distinctCount(lists->storedCollection(lan, exam, vehicleId));
    if (self)
        emit studyCountsChanged(wrongCount, collectionCount);
    if (!lists)
        co_return;
    // The ids go along only when the count matches the shown set. In a count of 3 against a shown
    // set of 1, nullopt is passed; once the book is loaded, the count comes from that set and the
    // ids are included.
    lists->announceSavedLists(
        lan, exam, vehicleId, wrongCount, collectionCount,
        wrongCount == int(wrongIds.size()) ? std::optional<QList<int>>(wrongIds.values()) : std::nullopt);
}

// Read afresh on each call, so a language switch affects later calls; saveAndReport takes it once
// to keep one save under one language.
QString PracticeController::lan() const {
    return question_service::currentLan();
}

QString PracticeController::exam() const {
    // A special bank's answers and lists are its own, not its subject's.
    return _subjectType.recordScope();
}

int PracticeController::vehicleId() const {
    // A vehicle type without an id has its records kept under 0.
    return _licenseType.id.value_or(0);
}

void PracticeController::setAutoNext(bool on) {
    assign(_autoNext, on, &PracticeController::autoNextChanged);
}

void PracticeController::setAudioEnabled(bool on) {
    assign(_audioEnabled, on, &PracticeController::audioEnabledChanged);
}

void PracticeController::setKeywordEnabled(bool on) {
    assign(_keywordEnabled, on, &PracticeController::keywordEnabledChanged);
}

void PracticeController::setFontSize(int size) {
    // Tests membership, not a range: 22 lies between two offered sizes and is still refused,
    // leaving the old size.
    if (std::find(std::begin(kFontSizes), std::end(kFontSizes), size) == std::end(kFontSizes))
        return;
    assign(_fontSize, size, &PracticeController::fontSizeChanged);
}

void PracticeController::setCurrentIndex(int index) {
    assign(_currentIndex, index, &PracticeController::currentIndexChanged);
}

void PracticeController::setCurrentQuestion(const std::optional<QuestionModel>& question) {
    // Two questions that compare equal emit nothing, so a view that must notice a move should also
    // follow currentIndexChanged.
    assign(_currentQuestion, question, &PracticeController::currentQuestionChanged);
}

void PracticeController::setSelectedAnswers(const QStringList& answers) {
    assign(_selectedAnswers, answers, &PracticeController::selectedAnswersChanged);
}

void PracticeController::setSubmitted(bool submitted) {
    assign(_submitted, submitted, &PracticeController::submittedChanged);
}

void PracticeController::setCollectionIds(const QSet<int>& ids) {
    assign(_collectionIds, ids, &PracticeController::collectionIdsChanged);
}

void PracticeController::setWrongIds(const QSet<int>& ids) {
    assign(_wrongIds, ids, &PracticeController::wrongIdsChanged);
}

void PracticeController::setSessionRightIds(const QSet<int>& ids) {
    assign(_sessionRightIds, ids, &PracticeController::sessionRightIdsChanged);
}

void PracticeController::setSessionWrongIds(const QSet<int>& ids) {
    assign(_sessionWrongIds, ids, &PracticeController::sessionWrongIdsChanged);
}

void PracticeController::setAnalysisDialogRequested(bool requested) {
    assign(_analysisDialogRequested, requested, &PracticeController::analysisDialogRequestedChanged);
}

void PracticeController::setAnalysisConfirmed(bool confirmed) {
    assign(_analysisConfirmed, confirmed, &PracticeController::analysisConfirmedChanged);
}

void PracticeController::setAnalysisDialogActive(bool active) {
    assign(_analysisDialogActive, active, &PracticeController::analysisDialogActiveChanged);
}
