// The wrong book and the collection saved against the real reference server, in the situations where a
// save that pushes the whole local list loses the learner's data: a read that failed and fell back to
// an empty local copy, a book longer than one page of the server's list, a local copy that is older
// than the server's. Also: changes made offline are sent once the server answers again, and an id the
// bank no longer holds does not hold up the ones after it.
#include "coro_wait.h"
#include "page_test_base.h"
#include "reference_server.h"

#include "provider/config_provider.h"
#include "services/net.h"
#include "services/question_service.h"
#include "utils/prefs.h"
#include "utils/registry.h"

#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {
// Nothing listens there: every request fails at once, as it does offline.
const QString kUnreachable = QStringLiteral("http://127.0.0.1:1/");
// An id the bank does not hold (as after an import replaced the bank).
constexpr int kStaleId = 999999;

const SubjectType kSubject1{"1", QStringLiteral("科目一")};

VehicleType xiaoche() {
    VehicleType v;
    v.id = 1;
    v.type = QStringLiteral("xiaoche");
    return v;
}

QSet<int> setOf(const QList<int>& ids) {
    return QSet<int>(ids.cbegin(), ids.cend());
}

QCoro::Task<QList<int>> readList(bool wrongBook) {
    return wrongBook ? getWrongQuestionList(QStringLiteral("CN"), QStringLiteral("1"), 1)
                     : getCollectionList(QStringLiteral("CN"), QStringLiteral("1"), 1);
}

QCoro::Task<void> saveChanges(bool wrongBook, const StudyListChanges& changes) {
    return wrongBook ? saveWrongQuestionChanges(QStringLiteral("CN"), QStringLiteral("1"), 1, changes)
                     : saveCollectionChanges(QStringLiteral("CN"), QStringLiteral("1"), 1, changes);
}
} // namespace

class StudyListSyncE2eTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<ReferenceServer> server;
    ConfigProvider config;
    QList<int> bank; // subject 1 ids for small cars, in the bank's order
    int users = 0;

    // Every test starts as a learner with empty lists on the server and a new machine (no preferences).
    void signInAsNewUser() {
        const QString name = QStringLiteral("xueyuan%1").arg(++users);
        QVERIFY(server->addUser(name, QStringLiteral("kaoshi2024")));
        useServer(server->baseUrl());
        const QVariantMap login{{QStringLiteral("account"), name},
                                {QStringLiteral("password"), QStringLiteral("kaoshi2024")}};
        const QJsonValue data = runTask(Net::post(QStringLiteral("/api/user/pcLogin"), {}, login));
        Net::session().setToken(data.toObject().value("token").toString());
        QVERIFY(!Net::session().token().isEmpty());
        Prefs::store().clear();
    }

    QList<int> idsAt(const QList<int>& positions) const {
        QList<int> ids;
        for (int i : positions)
            ids.append(bank.at(i));
        return ids;
    }

    // Puts ids on the server's list directly (as another device would), one flip each.
    static void flipOnServer(bool wrongBook, const QList<int>& ids) {
        for (int id : ids) {
            const QVariantMap form{{QStringLiteral("car"), QStringLiteral("xiaoche")},
                                   {QStringLiteral("exam"), 1},
                                   {QStringLiteral("id"), id}};
            const QJsonValue reply = runTask(
                Net::post(wrongBook ? QStringLiteral("/api/index/cuoti") : QStringLiteral("/api/index/like"),
                          {}, form));
            QCOMPARE(reply.toObject().value("id").toInt(), id);
        }
    }

    // The server's whole list, read with the question loader (every page), independent of the code tested.
    QList<int> onServer(bool wrongBook) const {
        QList<int> ids;
        for (const QuestionModel& q : runTask(loadQuestionListByMode(
                 kSubject1, xiaoche(), wrongBook ? QStringLiteral("cuoti") : QStringLiteral("collect"))))
            ids.append(q.id.value_or(-1));
        return ids;
    }

    void initSuite() override {
        if (!ReferenceServer::available())
            QSKIP("drovana-server is not built");
        Registry::put(&config);
        // Generated questions on top of the demo bank, so that a list can be longer than one page (200).
        server = std::make_unique<ReferenceServer>(QStringList{"--synthetic", "400"});
        QVERIFY2(server->ok(), qPrintable(server->error()));
        useServer(server->baseUrl());
        signInAsNewUser();
        for (const QuestionModel& q : runTask(loadQuestionListByMode(kSubject1, xiaoche(), "order")))
            bank.append(q.id.value_or(-1));
        QVERIFY(bank.size() > 300);
        QVERIFY(!bank.contains(kStaleId));
    }

private slots:
    // The read fails (offline) and answers the local copy, which is empty on a new machine; the session
    // then changes one id. Only that id may change on the server.
    void failedReadIsNeverPushed_data() {
        QTest::addColumn<bool>("wrongBook");
        QTest::addColumn<QList<int>>("before"); // positions in the bank
        QTest::addColumn<QList<int>>("added");
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<QList<int>>("after");
        QTest::newRow("collection of 3, one taken out")
            << false << QList<int>{0, 1, 2} << QList<int>{} << QList<int>{1} << QList<int>{0, 2};
        QTest::newRow("wrong book of 2, one more answered wrong")
            << true << QList<int>{3, 4} << QList<int>{5} << QList<int>{} << QList<int>{3, 4, 5};
    }
    void failedReadIsNeverPushed() {
        QFETCH(bool, wrongBook);
        QFETCH(QList<int>, before);
        QFETCH(QList<int>, added);
        QFETCH(QList<int>, removed);
        QFETCH(QList<int>, after);
        signInAsNewUser();
        flipOnServer(wrongBook, idsAt(before));

        useServer(kUnreachable);
        QCOMPARE(runTask(readList(wrongBook)), QList<int>{}); // the fall-back: nothing on this machine yet
        useServer(server->baseUrl());

        StudyListChanges changes;
        for (int id : idsAt(added))
            changes.add(id);
        for (int id : idsAt(removed))
            changes.remove(id);
        runTask(saveChanges(wrongBook, changes));
        QCOMPARE(onServer(wrongBook), idsAt(after));
        QCOMPARE(setOf(runTask(readList(wrongBook))), setOf(idsAt(after)));
    }

    // A wrong book of 205: the question at position 205 answered wrong again stays in, the one answered
    // right goes, the 203 others are untouched; reading gives all 205, not the first page.
    void bookLongerThanOnePage() {
        signInAsNewUser();
        const QList<int> book = bank.mid(0, 205);
        flipOnServer(true, book);

        StudyListChanges changes;
        changes.add(book[204]);
        changes.remove(book[202]);
        runTask(saveChanges(true, changes));
        QList<int> expected = book;
        expected.removeAt(202);
        QCOMPARE(onServer(true), expected);
        QCOMPARE(runTask(readList(true)), expected);
    }

    // The local copy is older than the server's list (another device added one id and removed another)
    // and the session saves before any read: only the session's change reaches the server, and the
    // stored copy follows the server.
    void staleLocalCopyIsNeverPushed() {
        signInAsNewUser();
        const QList<int> ids = idsAt({10, 11, 12, 13});
        flipOnServer(true, {ids[0], ids[1]});
        Prefs::store().setValue("wrong_question_CN_1_1",
                                QStringList{QString::number(ids[0]), QString::number(ids[3])});

        StudyListChanges changes;
        changes.add(ids[2]);
        runTask(saveChanges(true, changes));
        QCOMPARE(onServer(true), (QList<int>{ids[0], ids[1], ids[2]}));
        QCOMPARE(setOf(question_service::localIds("wrong_question_CN_1_1")),
                 (QSet<int>{ids[0], ids[1], ids[2]}));
    }

    // Saved offline: an id the bank does not hold (first), then a real change. The learner sees the
    // changes offline and online; the next save that reaches the server drops the stale id and sends
    // the rest, then its own change.
    void offlineChangesWithStaleIdFirst() {
        signInAsNewUser();
        const QList<int> ids = idsAt({20, 21, 22});
        flipOnServer(false, {ids[0]});

        useServer(kUnreachable);
        StudyListChanges stale;
        stale.add(kStaleId);
        runTask(saveChanges(false, stale));
        StudyListChanges real;
        real.remove(ids[0]);
        real.add(ids[1]);
        runTask(saveChanges(false, real));
        QCOMPARE(setOf(runTask(readList(false))), (QSet<int>{kStaleId, ids[1]}));

        useServer(server->baseUrl());
        QCOMPARE(onServer(false), QList<int>{ids[0]}); // nothing sent yet
        QCOMPARE(setOf(runTask(readList(false))), (QSet<int>{kStaleId, ids[1]}));

        StudyListChanges next;
        next.add(ids[2]);
        runTask(saveChanges(false, next));
        QCOMPARE(onServer(false), (QList<int>{ids[1], ids[2]}));
        QCOMPARE(runTask(readList(false)), (QList<int>{ids[1], ids[2]}));
    }
};

QTEST_GUILESS_MAIN(StudyListSyncE2eTest)
#include "study_list_sync_e2e_test.moc"
