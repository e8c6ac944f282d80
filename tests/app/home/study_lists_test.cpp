// 我的错题, 我的收藏 and 错题复习 on the home page against the reference server, driven like a learner:
// the entries show the server's counts and follow what a practice page saved; an empty list says how it
// fills and opens nothing; the entries open practice over the list's questions (also while a special
// study mode is chosen); the review takes the due questions first and moves them through the boxes,
// where a right answer keeps a question in the wrong book unless it was in the last box, while ordinary
// wrong-book practice takes it out at once. The review clock is fixed.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"

#include "app.h"
#include "domain/review_schedule.h"
#include "generated/intl/l10n.h"
#include "home/home_page.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "provider/user_provider.h"
#include "question_views/question_header_bar.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/study_history.h"
#include "services/vehicle_type_service.h"
#include "utils/study_clock.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QScrollArea>
#include <QSet>
#include <QTest>

namespace {
const QDateTime kToday(QDate(2026, 3, 10), QTime(10, 0));

QSet<int> setOf(const QList<int>& ids) {
    return QSet<int>(ids.cbegin(), ids.cend());
}

QList<int> idsOf(const QuestionList& questions) {
    QList<int> ids;
    for (const QuestionModel& q : questions)
        ids << q.id.value_or(0);
    return ids;
}

// The letter that answers `q` right (or wrong); "" when none does.
QString letterFor(const QuestionModel& q, bool right) {
    for (const QString& letter : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
        QuestionModel judged = q;
        judged.userAnswer = {letter};
        if (judged.isUserAnswerRight() == right)
            return letter;
    }
    return {};
}
} // namespace

class StudyListsTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    QPointer<HomePage> home;
    int users = 0;
    // Single-choice and true/false questions of subject 1 for small cars (judged at one tap).
    QList<int> bank;

    VehicleType vehicle() const { return *app->configProvider()->currentLicenseType(); }
    int vehicleId() const { return vehicle().id.value_or(0); }

    // A new learner (empty lists, an empty history) on a home page, filled in.
    void openHome(QSize size = QSize(1280, 720)) {
        const QString name = QStringLiteral("xueyuan%1").arg(++users);
        QVERIFY(server->addUser(name, QStringLiteral("mima12345")));
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(runTask(app->userProvider()->login(name, QStringLiteral("mima12345"), false)));
        app->configProvider()->adoptVehicleTypes(runTask(VehicleTypeService::load()));
        if (bank.isEmpty()) {
            for (const QuestionModel& q :
                 runTask(loadQuestionListBySubjectAndLicense({"1", QStringLiteral("科目一")}, vehicle())))
                if (q.id && !q.isMultiple() && !letterFor(q, true).isEmpty() &&
                    !letterFor(q, false).isEmpty())
                    bank << *q.id;
            QVERIFY(bank.size() >= 4);
        }
        home = new HomePage(app->studyLists());
        app->navigator()->push(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->controller()->isFilled(), 5000);
    }

    // The learner's lists of subject 1 on the server, as another session saved them.
    void setLists(const QList<int>& wrong, const QList<int>& collection) {
        StudyListChanges wrongChanges, collectionChanges;
        for (int id : wrong)
            wrongChanges.add(id);
        for (int id : collection)
            collectionChanges.add(id);
        runTask(
            saveWrongQuestionChanges(QStringLiteral("CN"), QStringLiteral("1"), vehicleId(), wrongChanges));
        runTask(
            saveCollectionChanges(QStringLiteral("CN"), QStringLiteral("1"), vehicleId(), collectionChanges));
        runTask(home->controller()->updateWrongAndCollectionQuestion());
    }

    QSet<int> serverWrongBook() {
        return setOf(runTask(getWrongQuestionList(QStringLiteral("CN"), QStringLiteral("1"), vehicleId())));
    }

    // An answer recorded in the history of subject 1 at `at`.
    void recordAt(int id, bool right, const QString& mode, const QDateTime& at) {
        StudyHistory::current().record(
            {id, QStringLiteral("1"), vehicleId(), QString(), right, mode, at.toMSecsSinceEpoch()});
    }

    std::optional<ReviewCard> cardOf(int id) {
        StudyHistory::current().flush();
        for (const ReviewCard& card : StudyHistory::current().reviewCards(QStringLiteral("1"), vehicleId()))
            if (card.questionId == id)
                return card;
        return std::nullopt;
    }

    PracticePage* waitForPractice() {
        auto* page = waitForPage<PracticePage>();
        if (!page || !QTest::qWaitFor([page] { return page->isReady(); }, 5000))
            return nullptr;
        return page;
    }

    // Answers the shown question right or wrong.
    void answer(PracticePage* page, bool right) {
        const QuestionModel q = *page->controller()->currentQuestion();
        page->controller()->handleAnswer(letterFor(q, right));
        QVERIFY(page->controller()->isSubmitted());
    }

    void leave(PracticePage* page) {
        QPointer<PracticePage> guard(page);
        page->leave();
        QTRY_VERIFY_WITH_TIMEOUT(!guard, 8000);
        QTRY_COMPARE(app->navigator()->currentPage(), home.data());
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        useServer(server->baseUrl());
    }

    // The review clock is fixed; resetAppState() puts the system clock back.
    void initPage() override {
        study_clock::setForTest([] { return kToday; });
    }

private slots:
    // The entries show the server's counts, open practice over the list's own questions, and take over
    // what the practice page saved when it is left.
    void entriesOpenTheirListsAndFollowPractice() {
        openHome();
        setLists({bank[0], bank[1], bank[2]}, {bank[3]});
        QCOMPARE(home->wrongBookCount(), QStringLiteral("3"));
        QCOMPARE(home->collectionCount(), QStringLiteral("1"));
        QVERIFY(home->wrongBookButton()->focusPolicy() & Qt::TabFocus);
        QVERIFY(home->collectionButton()->focusPolicy() & Qt::TabFocus);
        QCOMPARE(home->reviewCount(), QString()); // nothing due: no review button

        clickOn(home->wrongBookButton());
        PracticePage* practice = waitForPractice();
        QVERIFY(practice);
        QCOMPARE(practice->session(), StudySession::wrongBook);
        QCOMPARE(practice->header()->title(), QStringLiteral("我的错题"));
        QCOMPARE(setOf(idsOf(*practice->controller()->questions())), (QSet<int>{bank[0], bank[1], bank[2]}));
        QTRY_VERIFY(practice->controller()->wrongIds().contains(bank[0]));
        // Ordinary wrong-book practice: a right answer takes the question out at once.
        practice->controller()->handleTapTargetIndex(
            int(idsOf(*practice->controller()->questions()).indexOf(bank[0])));
        answer(practice, true);
        leave(practice);
        QTRY_COMPARE(home->wrongBookCount(), QStringLiteral("2"));
        QTRY_COMPARE(serverWrongBook(), (QSet<int>{bank[1], bank[2]}));

        clickOn(home->collectionButton());
        practice = waitForPractice();
        QVERIFY(practice);
        QCOMPARE(practice->session(), StudySession::collection);
        QCOMPARE(practice->header()->title(), QStringLiteral("我的收藏"));
        QCOMPARE(idsOf(*practice->controller()->questions()), QList<int>{bank[3]});
        QTRY_VERIFY(practice->controller()->collectionIds().contains(bank[3]));
        practice->controller()->toggleCollection(); // the star: out of the collection
        leave(practice);
        QTRY_COMPARE(home->collectionCount(), QStringLiteral("0"));

        // A special study mode: the lists of subject 1, whose counts home shows then.
        clickOn(home->tabButton(HomePage::Tab::fullScore));
        QTRY_VERIFY(home->isTabSelected(HomePage::Tab::fullScore));
        QCOMPARE(home->wrongBookCount(), QStringLiteral("2"));
        clickOn(home->wrongBookButton());
        practice = waitForPractice();
        QVERIFY(practice);
        QCOMPARE(practice->controller()->subjectType().exam, QStringLiteral("1"));
        QCOMPARE(setOf(idsOf(*practice->controller()->questions())), (QSet<int>{bank[1], bank[2]}));
        leave(practice);
    }

    // Decisions a practice session noted but never saved (the application ended on the way) are counted,
    // and they reach the server before the list opens, so the list opened is the list counted.
    void unsavedDecisionsAreInTheOpenedList() {
        openHome();
        setLists({bank[0]}, {});
        keepWrongQuestionChange(QStringLiteral("CN"), QStringLiteral("1"), vehicleId(), bank[1], true);
        keepCollectionChange(QStringLiteral("CN"), QStringLiteral("1"), vehicleId(), bank[2], true);
        runTask(home->controller()->updateWrongAndCollectionQuestion());
        QCOMPARE(home->wrongBookCount(), QStringLiteral("2"));
        QCOMPARE(home->collectionCount(), QStringLiteral("1"));

        clickOn(home->wrongBookButton());
        PracticePage* practice = waitForPractice();
        QVERIFY(practice);
        QCOMPARE(setOf(idsOf(*practice->controller()->questions())), (QSet<int>{bank[0], bank[1]}));
        QTRY_COMPARE(serverWrongBook(), (QSet<int>{bank[0], bank[1]}));
        leave(practice);
        clickOn(home->collectionButton());
        practice = waitForPractice();
        QVERIFY(practice);
        QCOMPARE(idsOf(*practice->controller()->questions()), QList<int>{bank[2]});
        leave(practice);
    }

    // An empty list says how it fills and opens no page; a second tap while a start loads opens nothing
    // more.
    void emptyListsToastAndOpenNothing() {
        openHome();
        QCOMPARE(home->wrongBookCount(), QStringLiteral("0"));
        clickOn(home->wrongBookButton());
        QTRY_COMPARE(app->overlays()->currentToastText(),
                     QStringLiteral("错题本还是空的，练习中答错的题会自动收进来"));
        QTRY_VERIFY(!home->isBusy());
        clickOn(home->collectionButton());
        QTRY_COMPARE(app->overlays()->currentToastText(),
                     QStringLiteral("还没有收藏题目，练习时点星标即可收藏"));
        QTRY_VERIFY(!home->isBusy());
        QTest::qWait(200);
        QCOMPARE(app->navigator()->currentPage(), home.data());
        // In Uyghur too.
        app->configProvider()->updateLan(QStringLiteral("UG"));
        clickOn(home->wrongBookButton());
        QTRY_COMPARE(
            app->overlays()->currentToastText(),
            QStringLiteral(
                "خاتا سۇئال دەپتىرى تېخى قۇرۇق، مەشىقتە خاتا ئىشلىگەن سۇئاللار ئۆزلۈكىدىن قوشۇلىدۇ"));
        QTRY_VERIFY(!home->isBusy());
        app->configProvider()->updateLan(QStringLiteral("CN"));

        setLists({bank[0]}, {});
        clickOn(home->wrongBookButton());
        clickOn(home->wrongBookButton());
        clickOn(home->collectionButton());
        QVERIFY(waitForPractice());
        QTest::qWait(300);
        QCOMPARE(app->findChildren<PracticePage*>().size(), 1);
    }

    // 错题复习: the due questions first (the longest overdue first), then the rest of the book; a right
    // answer climbs a box and keeps the question in the book, a wrong one falls back to box 1, and only a
    // right answer in the last box takes it out. Home shows how many are due and follows the review.
    void reviewTakesDueFirstAndMovesTheBoxes() {
        openHome();
        const int inLastBox = bank[0], overdue = bank[1], dueToday = bank[2], notDue = bank[3];
        // The last box (due 9 days ago): wrong 40 days ago, then right in review four times.
        QDateTime at = kToday.addDays(-40);
        recordAt(inLastBox, false, QStringLiteral("practice"), at);
        for (int box = 1; box < review_schedule::kBoxCount; ++box) {
            at = at.addDays(review_schedule::intervalDays(box));
            recordAt(inLastBox, true, QString::fromLatin1(StudyHistory::kReviewMode), at);
        }
        recordAt(overdue, false, QStringLiteral("practice"), kToday.addDays(-3));      // due 2 days ago
        recordAt(dueToday, false, QStringLiteral("exam"), kToday.addSecs(-20 * 3600)); // due later today
        recordAt(notDue, false, QStringLiteral("practice"), kToday);                   // due tomorrow
        QCOMPARE(cardOf(inLastBox)->box, review_schedule::kBoxCount);
        // The server's book in another order; a stale card of a question no longer in it counts nothing.
        recordAt(999999, false, QStringLiteral("practice"), kToday.addDays(-5));
        setLists({notDue, dueToday, overdue, inLastBox}, {});
        QTRY_COMPARE(home->reviewCount(), QStringLiteral("3"));
        QVERIFY(home->reviewButton()->focusPolicy() & Qt::TabFocus);

        clickOn(home->reviewButton());
        PracticePage* review = waitForPractice();
        QVERIFY(review);
        QCOMPARE(review->session(), StudySession::review);
        QCOMPARE(review->header()->title(), QStringLiteral("错题复习"));
        QCOMPARE(idsOf(*review->controller()->questions()),
                 (QList<int>{inLastBox, overdue, dueToday, notDue}));
        QTRY_COMPARE(review->controller()->wrongIds().size(), 4);

        review->controller()->setAutoNext(false);
        answer(review, true); // last box: out of the book
        QVERIFY(!review->controller()->wrongIds().contains(inLastBox));
        review->controller()->handleNext();
        answer(review, true); // box 1 → 2: stays
        QVERIFY(review->controller()->wrongIds().contains(overdue));
        QCOMPARE(review->controller()->reviewCard(overdue)->box, 2);
        review->controller()->handleTapTargetIndex(2);
        answer(review, false); // back to box 1
        QCOMPARE(review->controller()->reviewCard(dueToday)->box, 1);
        leave(review);

        // The history agrees with what the session decided, and the server's book with both.
        QVERIFY(!cardOf(inLastBox));
        QCOMPARE(cardOf(overdue)->box, 2);
        QCOMPARE(cardOf(overdue)->due, kToday.addDays(2));
        QCOMPARE(cardOf(dueToday)->box, 1);
        QCOMPARE(cardOf(dueToday)->due, kToday.addDays(1));
        QTRY_COMPARE(serverWrongBook(), (QSet<int>{notDue, dueToday, overdue}));
        QTRY_COMPARE(home->wrongBookCount(), QStringLiteral("3"));
        QTRY_COMPARE(home->reviewCount(), QString()); // nothing due any more today
        QVERIFY(!home->reviewButton()->isVisible());

        // Two days on: the reviewed question is due again, with the two due tomorrow.
        study_clock::setForTest([] { return kToday.addDays(2); });
        home->controller()->refreshDueReviewCount();
        QCOMPARE(home->reviewCount(), QStringLiteral("3"));

        // Ordinary wrong-book practice keeps its rule: a right answer takes the question out at once.
        clickOn(home->wrongBookButton());
        PracticePage* practice = waitForPractice();
        QVERIFY(practice);
        practice->controller()->setAutoNext(false);
        practice->controller()->handleTapTargetIndex(
            int(idsOf(*practice->controller()->questions()).indexOf(overdue)));
        answer(practice, true);
        leave(practice);
        QVERIFY(!cardOf(overdue));
        QTRY_COMPARE(serverWrongBook(), (QSet<int>{notDue, dueToday}));
        QTRY_COMPARE(home->wrongBookCount(), QStringLiteral("2"));
        QTRY_COMPARE(home->reviewCount(), QStringLiteral("2"));
    }
};

QTEST_MAIN(StudyListsTest)
#include "study_lists_test.moc"
