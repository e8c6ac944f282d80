// The progress page against the real reference server: the learner's exam logs kept on the server show on
// the score chart of a machine that has none stored, and an exam stored here that the server logged too
// is shown once.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "screenshots.h"
#include "vehicles.h"

#include "progress/progress_page.h"
#include "provider/user_provider.h"
#include "services/net.h"
#include "services/question_service.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTest>

namespace {
const SubjectType kSubject{"1", QStringLiteral("科目一")};
const QString kPassword = QStringLiteral("kaoshi2024");

// A log the way a mock exam on another machine leaves it on the server.
void logOnServer(const QString& car, int exam, int score) {
    const QVariantMap form{{QStringLiteral("car"), car},
                           {QStringLiteral("exam"), exam},
                           {QStringLiteral("score"), score},
                           {QStringLiteral("minut"), 25},
                           {QStringLiteral("sikut"), 1500}};
    QVERIFY(
        runTask(Net::post(QStringLiteral("/api/index/examlog"), {}, form)).toObject().value("id").toInt() >
        0);
}

QList<int> scoresOf(const QList<ExamPoint>& exams) {
    QList<int> out;
    for (const ExamPoint& e : exams)
        out << e.score;
    return out;
}
} // namespace

class ProgressHistoryE2eTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    QPointer<ProgressPage> page;

    // A new learner signed in on a machine with nothing stored.
    void signInAs(const QString& name) {
        QVERIFY(server->addUser(name, kPassword));
        openApp();
        QApplication::setActiveWindow(window.get());
        QTRY_VERIFY(app->navigator()->currentPage());
        QVERIFY(runTask(app->userProvider()->login(name, kPassword, false)));
        QVERIFY(Net::session().hasToken());
    }

    void openPage() {
        page = new ProgressPage(kSubject, smallCar());
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isComplete() && page->isVisible(), 8000);
        QTest::qWait(50);
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("drovana-server is not built");
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        useServer(server->baseUrl());
    }

private slots:
    void serverLogsShowOnTheChartOfAnotherMachine() {
        signInAs(QStringLiteral("lianxi_a"));
        for (int score : {95, 80, 92})
            logOnServer(QStringLiteral("xiaoche"), 1, score);
        // Another subject and another vehicle type are not this page's.
        logOnServer(QStringLiteral("xiaoche"), 4, 50);
        logOnServer(QStringLiteral("huoche"), 1, 60);
        QVERIFY(Prefs::store().value(question_service::historyKey("1", 1)).toStringList().isEmpty());

        openPage();
        QVERIFY(page->showsServerExams());
        QCOMPARE(scoresOf(page->data().exams), (QList<int>{95, 80, 92}));
        QVERIFY(page->showsExamChart());
        auto* line = qobject_cast<QLineSeries*>(page->examChart()->chart()->series().at(1));
        QVERIFY(line);
        QCOMPARE(line->count(), 3);
        QCOMPARE(line->at(0).y(), 95.0);
        QCOMPARE(line->at(1).y(), 80.0);
        QCOMPARE(line->at(2).y(), 92.0);
        // Passed or not from the paper's pass mark (90 of 100), which the server does not keep.
        QCOMPARE(page->passRateText(), QStringLiteral("最近10次通过率：67%（2/3）"));
        saveScreenshot(window.get(), "study_progress_server_history_1280x720");
    }

    void anExamStoredHereAndOnTheServerAppearsOnce() {
        signInAs(QStringLiteral("lianxi_b"));
        // An older exam of this machine that never reached the server.
        QStringList stored{QStringLiteral("{\"ts\":%1,\"subject\":\"1\",\"licenseTypeId\":1,\"score\":88,"
                                          "\"totalScore\":100,\"passed\":false,\"costSeconds\":1900}")
                               .arg(QDateTime::currentMSecsSinceEpoch() - 2 * 24 * 3600 * 1000LL)};
        Prefs::store().setValue(question_service::historyKey("1", 1), stored);
        // A mock exam handed in here: stored here and logged on the server.
        runTask(saveSimulatedExamRecord(kSubject, smallCar(), 93, 100, true, std::chrono::seconds(1234)));
        // Then one on another machine, a second later at least (the server keeps whole seconds).
        QTest::qWait(1100);
        logOnServer(QStringLiteral("xiaoche"), 1, 70);
        QCOMPARE(server->query("SELECT COUNT(*) FROM exam_logs e JOIN users u ON u.id = e.user_id "
                               "WHERE u.username = 'lianxi_b'"),
                 (QList<QStringList>{{"2"}}));

        openPage();
        QVERIFY(page->showsServerExams());
        QCOMPARE(scoresOf(page->data().exams), (QList<int>{88, 93, 70}));
        // The exam known to both is the record stored here.
        QCOMPARE(page->data().exams.at(1).costSeconds, 1234);
        QCOMPARE(page->data().exams.at(2).costSeconds, 1500);
        auto* line = qobject_cast<QLineSeries*>(page->examChart()->chart()->series().at(1));
        QCOMPARE(line->count(), 3);
    }
};

QTEST_MAIN(ProgressHistoryE2eTest)
#include "progress_history_e2e_test.moc"
