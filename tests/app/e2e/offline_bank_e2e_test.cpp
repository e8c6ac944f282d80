// The bank kept on this machine against the real reference server: downloaded, then answering every
// practice mode and the exam paper as the server did with the server stopped; a download cut half way
// goes on where it stopped; a newer bank on the server replaces the kept one without touching a
// practice already open; a damaged file is set aside and the bank fetched again.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"

#include "domain/vehicle_rules.h"
#include "provider/config_provider.h"
#include "services/image_loader.h"
#include "services/local_bank.h"
#include "services/media_url.h"
#include "services/net.h"
#include "services/question_pager.h"
#include "services/question_service.h"
#include "services/study_lists.h"
#include "utils/registry.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
VehicleType xiaoche() {
    VehicleType v;
    v.id = 1;
    v.type = QStringLiteral("xiaoche");
    return v;
}

const SubjectType kSubject1{"1", QStringLiteral("科目一")};
const BankScope kScope{QStringLiteral("zh"), 1, QStringLiteral("xiaoche")};

QList<int> idsOf(const QuestionList& list) {
    QList<int> ids;
    for (const auto& q : list)
        ids.append(q.id.value_or(-1));
    return ids;
}

QList<int> sorted(QList<int> ids) {
    std::sort(ids.begin(), ids.end());
    return ids;
}

// What every practice mode shows, as ids (sorted where the server shuffles).
struct Views {
    QList<int> order, singleChoice, trueFalse, pictures, category, selected;
    int total = 0;
    QMap<QString, int> paperTypes;
};

Views readViews() {
    Views v;
    const VehicleType car = xiaoche();
    v.order =
        idsOf(runTask(loadQuestionPage(kSubject1, car, QStringLiteral("order"), std::nullopt, 1)).questions);
    v.singleChoice = idsOf(
        runTask(loadQuestionListBySubjectAndLicense(kSubject1, car, QuestionTypeModel{1, {}, {}, {}, {}})));
    v.trueFalse = idsOf(
        runTask(loadQuestionListBySubjectAndLicense(kSubject1, car, QuestionTypeModel{2, {}, {}, {}, {}})));
    v.pictures = idsOf(
        runTask(loadQuestionListBySubjectAndLicense(kSubject1, car, QuestionTypeModel{4, {}, {}, {}, {}})));
    v.category = idsOf(runTask(loadCategoryQuestions(kSubject1, car, 4)));
    v.selected = sorted(idsOf(runTask(loadSelectedQuestions(kSubject1, car))));
    v.total = runTask(queryQuestionTotal(kSubject1, car)).toObject().value("total").toInt();
    for (const QuestionModel& q : runTask(loadQuestionListForSimulatedExam(kSubject1, car, 0, 0)))
        v.paperTypes[q.type]++;
    return v;
}
} // namespace

class OfflineBankE2eTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<ReferenceServer> server;
    ConfigProvider config;

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("drovana-server is not built");
        Registry::put(&config);
        server = std::make_unique<ReferenceServer>();
        QVERIFY2(server->ok(), qPrintable(server->error()));
        QVERIFY(server->addUser(QStringLiteral("xuesheng"), QStringLiteral("kaoshi2024")));
        useServer(server->baseUrl());
        const QVariantMap login{{QStringLiteral("account"), QStringLiteral("xuesheng")},
                                {QStringLiteral("password"), QStringLiteral("kaoshi2024")}};
        const QJsonValue data = runTask(Net::post(QStringLiteral("/api/user/pcLogin"), {}, login));
        useToken(data.toObject().value("token").toString());
    }

    void initPage() override {
        LocalBank::setEnabled(true);
        LocalBank::current().clear();
        LocalBank::current().setPageLimitForTest(0);
        LocalBank::current().setPageSizeForTest(LocalBank::kDownloadPage);
    }

    // Serves again after a test that stopped the server (restart() stops whatever still runs first).
    void cleanupPage() override { QVERIFY(server->restart()); }

private slots:
    void everyModeAnswersOfflineAsTheServerDid() {
        const Views online = readViews();
        QCOMPARE(online.total, 123);

        QSignalSpy progress(&LocalBank::current(), &LocalBank::progress);
        QSignalSpy pictures(&LocalBank::current(), &LocalBank::picturesKept);
        QVERIFY(runTask(LocalBank::current().refresh(kScope)));
        QVERIFY(!progress.isEmpty());
        QCOMPARE(progress.last().at(1).toInt(), 100);
        const LocalBank::Status status = LocalBank::current().status(kScope);
        QVERIFY(status.complete);
        QCOMPARE(status.questions, 123);

        QTRY_VERIFY_WITH_TIMEOUT(!pictures.isEmpty(), 10000);
        server->stop();
        const Views offline = readViews();
        // The pictures came into the picture cache without being shown.
        ImageLoader::shared().clearMemoryCache();
        const QuestionList withPictures = runTask(
            loadQuestionListBySubjectAndLicense(kSubject1, xiaoche(), QuestionTypeModel{4, {}, {}, {}, {}}));
        QVERIFY(!withPictures.isEmpty());
        for (const QuestionModel& q : withPictures) {
            const LoadedImage picture =
                runTask(ImageLoader::shared().load(*safeMediaUrl(q.image.value_or(QString()))));
            QVERIFY2(picture.outcome == LoadedImage::Outcome::loaded,
                     qPrintable(q.image.value_or(QString())));
        }
        QCOMPARE(offline.order, online.order);
        QCOMPARE(offline.singleChoice, online.singleChoice);
        QCOMPARE(offline.trueFalse, online.trueFalse);
        QCOMPARE(offline.pictures, online.pictures);
        QCOMPARE(offline.category, online.category);
        QCOMPARE(offline.selected, online.selected);
        QCOMPARE(offline.total, online.total);
        QCOMPARE(offline.paperTypes, online.paperTypes);
        // Answered here, so the server was never found missing.
        QVERIFY(Net::isServerReachable());

        // Another subject or language was never kept: that asks the server, which is away.
        QVERIFY_THROWS_EXCEPTION(HttpException,
                                 runTask(loadQuestionPage(SubjectType{"4", {}}, xiaoche(),
                                                          QStringLiteral("order"), std::nullopt, 1)));
        QVERIFY(!Net::isServerReachable());
    }

    // The wrong book offline: the learner's kept list with the changes not sent yet, questions from the bank.
    void wrongBookOpensOffline() {
        QVERIFY(runTask(LocalBank::current().refresh(kScope)));
        const QList<int> order =
            idsOf(runTask(loadQuestionPage(kSubject1, xiaoche(), QStringLiteral("order"), std::nullopt, 1))
                      .questions);
        StudyListChanges changes;
        changes.add(order[3]);
        runTask(saveWrongQuestionChanges(QStringLiteral("CN"), QStringLiteral("1"), 1, changes));
        server->stop();
        keepWrongQuestionChange(QStringLiteral("CN"), QStringLiteral("1"), 1, order[7], true);
        const QuestionList book =
            runTask(loadQuestionListByMode(kSubject1, xiaoche(), QStringLiteral("cuoti")));
        QCOMPARE(sorted(idsOf(book)), sorted({order[3], order[7]}));
    }

    void cutDownloadGoesOnWhereItStopped() {
        LocalBank& bank = LocalBank::current();
        bank.setPageSizeForTest(50); // 123 questions: three pages
        bank.setPageLimitForTest(2);
        QVERIFY(!runTask(bank.refresh(kScope)));
        LocalBank::Status status = bank.status(kScope);
        QVERIFY(!status.complete);
        QCOMPARE(status.downloaded, 100);
        QCOMPARE(status.downloadTotal, 123);
        // Not complete: nothing is answered from it.
        QVERIFY(!bank.answer(QStringLiteral("/api/index/flutterQuestions"),
                             {{"car", "xiaoche"}, {"exam", 1}, {"lang", "zh"}}));

        // The next run asks only for the page that is missing.
        bank.setPageLimitForTest(1);
        QVERIFY(runTask(bank.refresh(kScope)));
        status = bank.status(kScope);
        QVERIFY(status.complete);
        QCOMPARE(status.questions, 123);
        const QuestionList all =
            runTask(loadQuestionPage(kSubject1, xiaoche(), QStringLiteral("order"), std::nullopt, 1))
                .questions;
        QCOMPARE(all.size(), 123);
        const QList<int> ids = idsOf(all);
        QCOMPARE(QSet<int>(ids.cbegin(), ids.cend()).size(), 123);
    }

    // A newer bank on the server reaches the kept one; a practice opened before keeps its questions.
    void newerBankReplacesTheKeptOneButNotAnOpenPractice() {
        QVERIFY(runTask(LocalBank::current().refresh(kScope)));
        const qint64 before = LocalBank::current().status(kScope).revision;
        const auto pager = runTask(QuestionPager::open(QuestionPageSource{kSubject1, xiaoche()}));
        QCOMPARE(pager->total(), 123);
        const QString firstStem = pager->questions()->at(0).question.value_or(QString());

        // The demo bank again with the first question reworded and one question fewer.
        QFile demo(QStringLiteral(DROVANA_SOURCE_DIR "/server/demo/bank.json"));
        QVERIFY(demo.open(QIODevice::ReadOnly));
        QJsonObject bank = QJsonDocument::fromJson(demo.readAll()).object();
        QJsonArray questions = bank.value("questions").toArray();
        QJsonObject first = questions[0].toObject();
        first["question"] = QStringLiteral("改过的题干");
        questions[0] = first;
        for (qsizetype i = questions.size() - 1; i >= 0; --i)
            if (questions[i].toObject().value("kemu").toInt() == 1 && i != 0) {
                questions.removeAt(i);
                break;
            }
        bank["questions"] = questions;
        const QString changed = server->dataFolder() + QStringLiteral("/changed_bank.json");
        QFile out(changed);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(QJsonDocument(bank).toJson());
        out.close();
        QCOMPARE(
            server->run({QStringLiteral("import"), changed, QStringLiteral("--db"), server->databasePath()}),
            0);

        QTRY_VERIFY_WITH_TIMEOUT(runTask(LocalBank::current().refresh(kScope)) &&
                                     LocalBank::current().status(kScope).revision != before,
                                 5000);
        QCOMPARE(LocalBank::current().status(kScope).questions, 122);
        const QuestionList now =
            runTask(loadQuestionPage(kSubject1, xiaoche(), QStringLiteral("order"), std::nullopt, 1))
                .questions;
        QCOMPARE(now.size(), 122);
        QCOMPARE(now[0].question.value_or(QString()), QStringLiteral("改过的题干"));
        // The practice opened before still has every question it started with.
        QCOMPARE(pager->total(), 123);
        for (int i = 0; i < pager->total(); ++i)
            QVERIFY(pager->isLoaded(i));
        QCOMPARE(pager->questions()->at(0).question.value_or(QString()), firstStem);
    }

    void damagedFileIsSetAsideAndFetchedAgain() {
        QVERIFY(runTask(LocalBank::current().refresh(kScope)));
        const QString path = LocalBank::current().path();
        {
            LocalBank probe(path); // a second handle shows the file is fine
            QVERIFY(probe.isOpen());
            QVERIFY(probe.isComplete(kScope));
        }
        const QString damaged = path + QStringLiteral(".test-copy");
        QFile::remove(damaged);
        {
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\x5a'));
        }
        LocalBank reopened(damaged);
        QVERIFY(reopened.isOpen());
        QVERIFY(!reopened.setAsidePath().isEmpty());
        QVERIFY(QFile::exists(reopened.setAsidePath()));
        QVERIFY(!reopened.isComplete(kScope));
    }

    // Settings and other read-only answers come back as last seen while the server is away.
    void keptAnswersStandInForAnAbsentServer() {
        const QJsonValue settings = runTask(Net::post(QStringLiteral("/api/pcsettingapi/getSettings")));
        server->stop();
        QCOMPARE(runTask(Net::post(QStringLiteral("/api/pcsettingapi/getSettings"))), settings);
        QVERIFY(!Net::isServerReachable());
        // Another learner's session never gets them.
        const QString token = Net::session().token();
        Net::session().setToken(QStringLiteral("someone-else"));
        QVERIFY_THROWS_EXCEPTION(HttpException,
                                 runTask(Net::post(QStringLiteral("/api/index/flutterConfig"))));
        Net::session().setToken(token);
        QVERIFY(server->restart());
        runTask(Net::post(QStringLiteral("/api/pcsettingapi/getSettings")));
        QVERIFY(Net::isServerReachable());
    }
};

QTEST_GUILESS_MAIN(OfflineBankE2eTest)
#include "offline_bank_e2e_test.moc"
