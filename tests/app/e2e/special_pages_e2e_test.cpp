// The special study pages end to end against the reference server and its demo bank: the three-ability
// page starts its practice and its mock exam, the question-type page and both special bank pages start a
// practice, and the traffic-sign browser shows every demo sign with its picture — fetched once: a second
// visit takes them from the disk cache (requests counted on the wire by a proxy in front of the server).
#include "coro_wait.h"
#include "counting_proxy.h"
#include "page_test_base.h"
#include "reference_server.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "exam/exam_controller.h"
#include "exam/exam_page.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/image_loader.h"
#include "services/media_url.h"
#include "services/net.h"
#include "special_banks/question_type_page.h"
#include "special_banks/special_bank_page.h"
#include "special_banks/three_ability_page.h"
#include "traffic_signs/sign_picture.h"
#include "traffic_signs/traffic_sign_page.h"
#include "utils/logger_util.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QJsonObject>
#include <QTest>

namespace {} // namespace

class SpecialPagesE2eTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<ReferenceServer> server;
    std::unique_ptr<CountingProxy> proxy;
    QWidget* home = nullptr;

    void backHome() {
        while (currentPage() != home)
            Navigator::popPage(currentPage());
        QTRY_COMPARE(currentPage(), home);
    }

    // Opens the browser and visits every category until each of its pictures is on screen; returns the
    // number of signs seen.
    int browseEverySign() {
        routes::openTrafficSigns(home);
        auto* page = qobject_cast<TrafficSignPage*>(currentPage());
        if (!page)
            return -1;
        if (!QTest::qWaitFor([page] { return page->isReady() && !page->isLoading(); }, 10000))
            return -1;
        int seen = 0;
        for (TapButton* entry : page->sidebarButtons()) {
            clickOn(entry);
            if (!QTest::qWaitFor([page] { return page->arePicturesSettled(); }, 10000))
                return -1;
            for (SignPicture* picture : page->gridPictures())
                seen += picture->state() == SignPicture::State::loaded;
        }
        page->leave();
        return seen;
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("the reference server is not built");
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        QDir(mediaCacheFolder()).removeRecursively();
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("sanli01"), QStringLiteral("mima12345")));
        proxy = std::make_unique<CountingProxy>(quint16(QUrl(server->baseUrl()).port()));
        useServer(proxy->baseUrl());
        const QVariantMap login{{QStringLiteral("account"), QStringLiteral("sanli01")},
                                {QStringLiteral("password"), QStringLiteral("mima12345")}};
        const QJsonValue data = runTask(Net::post(QStringLiteral("/api/user/pcLogin"), {}, login));
        useToken(data.toObject().value("token").toString());
        QVERIFY(!Net::session().token().isEmpty());
    }

    // A blank page stands for home, with the small car chosen; the session stays: the test signed in
    // through the request layer.
    void initPage() override {
        openApp();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        app->configProvider()->updateCurrentLicenseType(smallCar());
        home = new QWidget;
        app->navigator()->push(home);
    }

private slots:
    void threeAbility() {
        routes::openStudyMode(home, StudyMode::threeAbility);
        auto* page = qobject_cast<ThreeAbilityPage*>(currentPage());
        QVERIFY(page);
        clickOn(page->practiceButton());
        QVERIFY(waitForPage<PracticePage>());
        const QuestionList& list = *qobject_cast<PracticePage*>(currentPage())->controller()->questions();
        QCOMPARE(list.size(), 24); // the whole demo bank, in order
        Navigator::popPage(currentPage());
        QTRY_COMPARE(currentPage(), page);

        clickOn(page->mockButton());
        QVERIFY(waitForPage<ExamPage>());
        ExamController* exam = qobject_cast<ExamPage*>(currentPage())->controller();
        QCOMPARE(exam->questionCount(), 20);
        QCOMPARE(exam->setting().trueFalseCount, 10);
        QCOMPARE(exam->setting().singleChoiceCount, 10);
        QCOMPARE(exam->setting().totalScore(), 100);
        QVERIFY(page->errorText().isEmpty());
        backHome();
    }

    void questionTypes() {
        routes::openQuestionTypes(home, SubjectType{"1", QStringLiteral("科目一")});
        auto* page = qobject_cast<QuestionTypePage*>(currentPage());
        QVERIFY(page);
        QTRY_VERIFY(page->isReady() && page->tileButtons().size() == 3);
        clickOn(page->tileButtons()[1]); // 判断题
        QVERIFY(waitForPage<PracticePage>());
        const QuestionList& list = *qobject_cast<PracticePage*>(currentPage())->controller()->questions();
        QVERIFY(!list.isEmpty());
        for (const QuestionModel& q : list)
            QCOMPARE(q.type, QStringLiteral("2"));
        backHome();
    }

    void specialBanks_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("满分学习") << int(StudyMode::fullScore);
        QTest::newRow("注销恢复") << int(StudyMode::licenseRestore);
    }
    void specialBanks() {
        QFETCH(int, mode);
        routes::openStudyMode(home, StudyMode(mode));
        auto* page = qobject_cast<SpecialBankPage*>(currentPage());
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && !page->cardButtons().isEmpty(), 8000);
        QCOMPARE(page->selectedCategoryId(), std::optional<int>(1));
        QVERIFY(!page->statistics()->types.isEmpty());
        const QuestionTypeCount first = page->statistics()->types.first();
        QVERIFY(first.count > 0);
        clickOn(page->cardButtons().first());
        QVERIFY(waitForPage<PracticePage>());
        auto* practice = qobject_cast<PracticePage*>(currentPage());
        QCOMPARE(practice->session(), StudySession::untitled);
        QCOMPARE(practice->controller()->questions()->size(), qMin(first.count, 50));
        QCOMPARE(practice->controller()->subjectType().name, studyModeTitle(StudyMode(mode)));
        backHome();
    }

    // Every demo sign shows its picture; on a second visit (nothing in memory, as after a restart) no
    // picture goes over the wire, and the browser is as complete.
    void signsAndTheirPictures() {
        ImageLoader::shared().clearMemoryCache();
        proxy->clear();
        QCOMPARE(browseEverySign(), 24);
        QCOMPARE(proxy->count(QStringLiteral("/uploads/")), 24);
        QCOMPARE(proxy->count(QStringLiteral("/api/jiaotongtubiaoapi/getAllIcons?icon_type=0")), 1);

        ImageLoader::shared().clearMemoryCache();
        proxy->clear();
        QCOMPARE(browseEverySign(), 24);
        QCOMPARE(proxy->count(QStringLiteral("/uploads/")), 0);
    }
};

QTEST_MAIN(SpecialPagesE2eTest)
#include "special_pages_e2e_test.moc"
