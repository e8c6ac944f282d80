// The question bank end to end against the real reference server with its demo bank: every loader,
// the wrong book and collection flipped and read back, an exam record, and the special banks.
#include "coro_wait.h"
#include "domain/vehicle_rules.h"
#include "models/special_bank_questions.h"
#include "page_test_base.h"
#include "reference_server.h"

#include "generated/intl/l10n.h"
#include "home/practice_entries.h"
#include "progress/progress_data.h"
#include "provider/config_provider.h"
#include "services/net.h"
#include "services/question_service.h"
#include "services/special_bank_service.h"
#include "services/three_ability_service.h"
#include "utils/prefs.h"
#include "utils/registry.h"

#include <QJsonObject>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

namespace {
// A message handler is a plain function pointer and can hold no state, so the captured lines live
// in a function-local static that is built on first use and shared by the handler and the test
// that reads it.
QStringList& consoleLines() {
    static QStringList lines;
    return lines;
}
// Keeps the message text and drops its type and context. It does not pass the message on, so
// nothing reaches the previous handler while this one is installed.
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& msg) {
    consoleLines().append(msg);
}

// Sets the id and type and leaves every other field at its default. The id ends up in storage keys
// such as exam_history_1_1.
VehicleType car(int id, const char* type) {
    VehicleType v;
    v.id = id;
    v.type = QString::fromLatin1(type);
    return v;
}

// Drops the order, for comparisons where membership matters and the sequence does not.
QSet<int> setOf(const QList<int>& ids) {
    return QSet<int>(ids.cbegin(), ids.cend());
}

// A question without an id counts as -1, so several of them would collapse into one entry.
// Duplicates vanish as well, which is why the counts below are taken from the lists and not from
// these sets.
QSet<int> idsOf(const QuestionList& list) {
    QSet<int> ids;
    for (const auto& q : list)
        ids.insert(q.id.value_or(-1));
    return ids;
}

// Type is compared as text: "1" is single choice and "2" is true/false in the banks checked here.
int countType(const QuestionList& list, const QString& type) {
    return int(
        std::count_if(list.begin(), list.end(), [&](const QuestionModel& q) { return q.type == type; }));
}

const SubjectType kSubject1{"1", QStringLiteral("科目一")};
const SubjectType kSubject4{"4", QStringLiteral("科目四")};
} // namespace

// One server, one learner and one sign-in serve all the test methods, so the language setting, the
// session token and the stored lists carry over from one method to the next. A method that changes
// the language or the token has to put it back before it ends.
class QuestionBankE2eTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    // Registered by address in initSuite, so it has to live as long as the tests that use it; as a
    // member it does.
    ConfigProvider config;
    const VehicleType xiaoche = car(1, "xiaoche");

    // The order matters: the server must be running before the learner can be added, and its
    // address must be set before the login request goes out. The token from that login then serves
    // the later requests.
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
        // A refused login carries no token, so the value falls back to an empty string and the
        // next check stops the suite there.
        useToken(data.toObject().value("token").toString());
        QVERIFY(!Net::session().token().isEmpty());
    }

private slots:
    // Each category tile of home opens questions of the category it names, by the server's own name for
    // it, in both subjects; the progress page's category rows name the same categories.
    void everyCategoryTileOpensItsOwnCategory() {
        // Keyed by the id as text, because the query returns strings and a question holds its
        // category as a string too.
        QMap<QString, QString> serverNames;
        for (const QStringList& row : server->query(QStringLiteral("SELECT id, name FROM leimu")))
            serverNames.insert(row.value(0), row.value(1));
        int tiles = 0;
        for (const PracticeEntry& tile : practiceEntryTable()) {
            if (!tile.category)
                continue;
            ++tiles;
            QCOMPARE(serverNames.value(QString::number(*tile.category)), tile.name);
            for (const SubjectType& subject : {kSubject1, kSubject4}) {
                const QuestionList opened = runTask(loadCategoryQuestions(subject, xiaoche, *tile.category));
                QVERIFY2(!opened.isEmpty(), qPrintable(tile.name + subject.name));
                // A category id the server does not know looks up as an empty name, so it fails
                // here as well.
                for (const QuestionModel& q : opened)
                    QVERIFY2(serverNames.value(q.cate) == tile.name,
                             qPrintable(tile.name + QStringLiteral(" opened ") + serverNames.value(q.cate) +
                                        QStringLiteral(": ") + q.question.value_or(QString())));
            }
        }
        // Without this count the loop would also pass if no tile had a category at all.
        QCOMPARE(tiles, 6);
        for (const progress::Category& row : progress::kCategories)
            QCOMPARE(S::current().text(QString::fromLatin1(row.nameKey)),
                     serverNames.value(QString::number(row.categoryId)));
    }

    void loadsEveryMode() {
        const QuestionList all = runTask(loadQuestionListBySubjectAndLicense(kSubject1, xiaoche));
        QCOMPARE(all.size(), 123); // the demo bank's subject 1: 52 true/false, 71 single choice
        QCOMPARE(countType(all, "2"), 52);

        // The type model's first field picks the type: 1 gives the 71 single-choice questions,
        // which with the 52 true/false ones make up the 123.
        const QuestionList singleChoiceCount = runTask(
            loadQuestionListBySubjectAndLicense(kSubject1, xiaoche, QuestionTypeModel{1, {}, {}, {}, {}}));
        QCOMPARE(singleChoiceCount.size(), 71);
        QCOMPARE(countType(singleChoiceCount, "1"), 71);
        const QuestionList multipleChoiceCount = runTask(
            loadQuestionListBySubjectAndLicense(kSubject4, xiaoche, QuestionTypeModel{3, {}, {}, {}, {}}));
        QCOMPARE(multipleChoiceCount.size(),
                 26); // the demo bank's subject 4: 45 true/false, 44 single, 26 multiple
        // The right answer of a multiple-choice question joins its letters with a bar, so one
        // without a bar would mean a single letter.
        for (const auto& q : multipleChoiceCount)
            QVERIFY(q.isMultiple() && q.right->contains('|'));

        QCOMPARE(runTask(loadRandomQuestionListBySubjectAndLicense(kSubject1, xiaoche)).size(), 100);

        // Must be a real part of the subject: not empty, smaller than the whole, and with no id
        // from outside it.
        const QuestionList jingxuan = runTask(loadSelectedQuestions(kSubject1, xiaoche));
        QVERIFY(!jingxuan.isEmpty() && jingxuan.size() < all.size());
        QVERIFY(idsOf(all).contains(idsOf(jingxuan)));

        // The six categories together must give back the whole subject. A question filed under
        // none of them would leave the union short, while one filed under two would go unnoticed,
        // since a set keeps it once.
        QSet<int> byCategory;
        for (int categoryId = 1; categoryId <= 6; ++categoryId) {
            const QuestionList part = runTask(loadCategoryQuestions(kSubject1, xiaoche, categoryId));
            QVERIFY2(!part.isEmpty(), qPrintable(QString::number(categoryId)));
            byCategory.unite(idsOf(part));
        }
        QCOMPARE(byCategory, idsOf(all));

        // The last two arguments are how many questions to draw and of which type: 40 true/false
        // out of the 52 there are.
        const QuestionList trueFalseCount =
            runTask(loadQuestionListForSimulatedExam(kSubject1, xiaoche, 40, 2));
        QCOMPARE(trueFalseCount.size(), 40);
        QCOMPARE(countType(trueFalseCount, "2"), 40);
        // A truck's subject-4 paper gets all 20 multiple-choice questions it asks for.
        QCOMPARE(runTask(loadQuestionListForSimulatedExam(kSubject4, car(2, "huoche"), 20, 3)).size(), 20);

        // Uyghur text where a question has it; the request carries lang=ug.
        config.updateLan(QStringLiteral("UG"));
        QCOMPARE(runTask(loadQuestionListBySubjectAndLicense(kSubject1, xiaoche)).size(), 123);
        // The config is shared by the whole suite, so the language goes back before the next
        // method loads anything.
        config.updateLan(QStringLiteral("CN"));
    }

    void wrongBookAndCollectionRoundTrip() {
        // The ids come out of a set, so which questions they are is arbitrary. The steps below use
        // ids[0] to ids[4], hence at least five.
        const QList<int> ids =
            idsOf(runTask(loadQuestionListBySubjectAndLicense(kSubject1, xiaoche))).values();
        QVERIFY(ids.size() > 4);
        StudyListChanges first;
        for (int id : {ids[0], ids[1], ids[2]})
            first.add(id);
        // A save takes the additions and removals, not the full list. The result is then read back
        // two ways: as ids and as loaded questions.
        runTask(saveWrongQuestionChanges("CN", "1", 1, first));
        QCOMPARE(setOf(runTask(getWrongQuestionList("CN", "1", 1))), first.added);
        QCOMPARE(idsOf(runTask(loadQuestionListByMode(kSubject1, xiaoche, "cuoti"))), first.added);

        // One taken out, one put in; the stored copy follows the server's list, in its order.
        StudyListChanges second;
        second.remove(ids[0]);
        second.add(ids[3]);
        runTask(saveWrongQuestionChanges("CN", "1", 1, second));
        // From {0, 1, 2}, taking out 0 and adding 3 leaves {1, 2, 3}, with the new one last.
        const QList<int> book = runTask(getWrongQuestionList("CN", "1", 1));
        QCOMPARE(setOf(book), (QSet<int>{ids[1], ids[2], ids[3]}));
        QCOMPARE(book.last(), ids[3]);
        // The key is built from the same language, subject and licence id that the calls take.
        QCOMPARE(question_service::localIds("wrong_question_CN_1_1"), book);

        // The collection is a list of its own.
        StudyListChanges liked;
        liked.add(ids[4]);
        runTask(saveCollectionChanges("CN", "1", 1, liked));
        QCOMPARE(runTask(getCollectionList("CN", "1", 1)), QList<int>{ids[4]});
        QCOMPARE(idsOf(runTask(loadQuestionListByMode(kSubject1, xiaoche, "collect"))), QSet<int>{ids[4]});
        // Saving to the collection must leave the wrong book as it was, order included.
        QCOMPARE(runTask(getWrongQuestionList("CN", "1", 1)), book);

        // Signed out: the local copy answers, and a save keeps its change for later.
        const QString token = Net::session().token();
        Net::session().clear();
        // Put back whatever happens below, so one failed check does not sign out the tests after it.
        const auto signBackIn = qScopeGuard([token] { Net::session().setToken(token); });
        QCOMPARE(runTask(getWrongQuestionList("CN", "1", 1)), book);
        StudyListChanges offline;
        offline.remove(ids[1]);
        runTask(saveWrongQuestionChanges("CN", "1", 1, offline));
        QCOMPARE(setOf(runTask(getWrongQuestionList("CN", "1", 1))), (QSet<int>{ids[2], ids[3]}));
        Net::session().setToken(token);
        // An empty change is enough to send the removal kept while signed out. The server then
        // answers with {2, 3}, and nothing is left pending.
        runTask(saveWrongQuestionChanges("CN", "1", 1, StudyListChanges{}));
        QCOMPARE(idsOf(runTask(loadQuestionListByMode(kSubject1, xiaoche, "cuoti"))),
                 (QSet<int>{ids[2], ids[3]}));
        QVERIFY(question_service::pendingChanges("wrong_question_CN_1_1").isEmpty());
    }

    void examRecordIsAccepted() {
        // Lines from an earlier capture would otherwise be found first by the filter below.
        consoleLines().clear();
        const auto previous = qInstallMessageHandler(captureConsole);
        {
            // The inner block ends before the checks, so the previous handler is back by the time
            // a failure has to be printed.
            const auto restoreHandler = qScopeGuard([previous] { qInstallMessageHandler(previous); });
            runTask(saveSimulatedExamRecord(kSubject1, xiaoche, 94, 100, true, std::chrono::seconds(1530)));
        }
        // The server answered the report with the id of the stored log.
        const QString answer = consoleLines().filter("------返回数据------").value(0);
        // With no matching line the answer is an empty string, which fails here too.
        QVERIFY2(answer.contains("\"code\":1") && answer.contains("\"data\":{\"id\":"), qPrintable(answer));
        QCOMPARE(Prefs::store().value("exam_history_1_1").toStringList().size(), 1);
    }

    void specialBanks() {
        using namespace special_bank_questions;
        const QuestionList manfen =
            parseFullScoreQuestions(runTask(SpecialBankService::fullScore().getTestQuestions(1, 200, 1)));
        QVERIFY(!manfen.isEmpty());
        // Parsing has to yield both a non-empty right answer and a first option for every
        // question.
        for (const auto& q : manfen)
            QVERIFY(q.right && !q.right->isEmpty() && q.a);
        const QJsonValue stats = runTask(SpecialBankService::fullScore().getStatistics(1));
        QVERIFY(stats.toObject().value("total").toInt() > 0);
        QVERIFY(
            runTask(SpecialBankService::fullScore().getConfig()).toObject().value("categories").isArray());

        const QuestionList tf = parseLicenseRestoreQuestions(
            runTask(SpecialBankService::licenseRestore().getTestQuestions(1, 20, 1, 1)));
        const QuestionList single = parseLicenseRestoreQuestions(
            runTask(SpecialBankService::licenseRestore().getTestQuestions(1, 30, 1, 2)));
        QCOMPARE(tf.size(), 20);
        QCOMPARE(single.size(), 30);
        QCOMPARE(countType(tf, "2"), 20);
        // A question with no right answer becomes an empty string, which is not among the four
        // letters and so fails.
        for (const auto& q : single)
            QVERIFY(QStringList({"A", "B", "C", "D"}).contains(q.right.value_or("")));
        QVERIFY(
            LicenseRestoreStatistics::fromJson(runTask(SpecialBankService::licenseRestore().getStatistics()))
                .total >= 93);

        // The mock exam draws 20 of the 24 questions that the statistics and the list both report.
        const QList<ThreeAbilityQuestion> mock = runTask(ThreeAbilityService::getMockExamQuestions());
        QCOMPARE(mock.size(), 20);
        QCOMPARE(runTask(ThreeAbilityService::getStatistics())->total, 24);
        const ThreeAbilityQuestionPage page = runTask(ThreeAbilityService::getQuestionList());
        QCOMPARE(page.list.size(), 24);
        // Taking the first entry relies on the size check above, which leaves the method when it
        // fails.
        const QuestionModel converted = threeAbilityToQuestion(page.list.first());
        QVERIFY(converted.right && converted.question);
    }
};

// No method here opens the application window, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(QuestionBankE2eTest)
#include "question_bank_e2e_test.moc"
