// Measures the study history and the progress page in one process, on the offscreen platform:
//  1. recording 100,000 judged answers through StudyHistory::record(): the cost on the calling (UI)
//     thread per answer (goal: under 0.1 ms on average), and how long the worker then needs to write them;
//  2. the progress page's data step (buildProgress: every aggregate the page shows, through Qt SQL) against
//     the same SQL statements run through the SQLite C API on the same file (goal: ratio <= 1.2);
//  3. the whole page opened in a 1280 x 720 window, charts drawn, as a multiple of the data step
//     (goal: <= 3x).
// Prints medians over ROUNDS runs. Usage: bench_study [ROUNDS] (default 15)
#include "../page_stage.h"
#include "progress/progress_data.h"
#include "progress/progress_page.h"
#include "services/question_service.h"
#include "services/study_history.h"
#include "utils/app_settings.h"
#include "utils/fonts.h"
#include "utils/prefs.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sqlite3.h>
#include <vector>

namespace {

constexpr int kAnswers = 100000;
const QString kSubject = QStringLiteral("1");
constexpr int kVehicle = 1;
// The statement behind StudyHistory::categoryTallies, the one aggregate the page reads from the history.
const char* const kTallySql =
    "SELECT category, COUNT(*), SUM(is_right), COUNT(DISTINCT question_id) FROM answers "
    "WHERE subject = ? AND bank = '' AND vehicle_id = ? GROUP BY category ORDER BY category";

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

VehicleType car() {
    VehicleType v = VehicleType::defaultType();
    v.id = kVehicle;
    v.type = QStringLiteral("xiaoche");
    v.name = QStringLiteral("小车");
    return v;
}

// A learner's year: 1,500 questions in six categories, 85 % right, one answer in ten from a mock exam, one
// in ten for another subject (not on the page).
std::vector<JudgedAnswer> makeAnswers() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<JudgedAnswer> out;
    out.reserve(kAnswers);
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(kAnswers) * 30000;
    for (int i = 0; i < kAnswers; ++i) {
        const int id = 1 + int((qint64(i) * 7919) % 1500);
        JudgedAnswer a;
        a.questionId = id;
        a.subject = i % 10 == 9 ? QStringLiteral("4") : kSubject;
        a.vehicleId = kVehicle;
        a.category = QString::number(id % 6 + 1);
        a.right = unit(rng) < 0.85;
        a.mode = i % 10 == 0 ? QStringLiteral("exam") : QStringLiteral("practice");
        a.answeredAtMs = start + qint64(i) * 30000;
        out.push_back(std::move(a));
    }
    return out;
}

void storeExams() {
    QStringList entries;
    const qint64 day = 24LL * 3600 * 1000;
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - 30 * day;
    const int scores[] = {70, 78, 92, 95, 91, 96, 97, 88, 94, 95, 98, 89};
    for (int i = 0; i < 12; ++i)
        entries << QStringLiteral("{\"ts\":%1,\"subject\":\"1\",\"licenseTypeId\":1,\"score\":%2,"
                                  "\"totalScore\":100,\"passed\":%3,\"costSeconds\":1200}")
                       .arg(start + i * day)
                       .arg(scores[i])
                       .arg(scores[i] >= 90 ? "true" : "false");
    Prefs::store().setValue(question_service::historyKey(kSubject, kVehicle), entries);
}

struct Tally {
    std::string category;
    int answered, right, seen;
};

// The statement on a connection opened for the read and closed after it, as the history's reads do.
std::vector<Tally> tallyThroughC(const QByteArray& path, sqlite3* kept = nullptr) {
    std::vector<Tally> out;
    sqlite3* db = kept;
    if (!db && sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, kTallySql, -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray subject = kSubject.toUtf8();
        sqlite3_bind_text(st, 1, subject.constData(), int(subject.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, kVehicle);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                           sqlite3_column_int(st, 1), sqlite3_column_int(st, 2), sqlite3_column_int(st, 3)});
    }
    sqlite3_finalize(st);
    if (!kept)
        sqlite3_close(db);
    return out;
}

struct PageOpen {
    double firstDrawnMs = 0; // the first frame with the charts
    double settledMs = 0;    // everything the page asks for answered and drawn again
    int builds = 0;
};

PageOpen openPage(Stage& stage) {
    PageOpen result;
    QElapsedTimer timer;
    timer.start();
    auto* page = new ProgressPage(SubjectType{"1", QStringLiteral("科目一")}, car());
    stage.navigator->push(page);
    int builds = 0;
    const QMetaObject::Connection watch =
        QObject::connect(page, &ProgressPage::refreshed, page, [&builds] { ++builds; });
    while (builds == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    stage.window.repaint();
    result.firstDrawnMs = timer.nsecsElapsed() / 1e6;
    while (!page->isComplete())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    stage.window.repaint();
    result.settledMs = timer.nsecsElapsed() / 1e6;
    QObject::disconnect(watch);
    result.builds = builds;
    if (!page->showsExamChart() || !page->showsCategoryChart())
        std::fprintf(stderr, "the page shows no charts\n");
    stage.navigator->pop();
    settle();
    return result;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The history and the preferences of this run live in a folder of their own.
    QTemporaryDir work;
    qputenv("XDG_DATA_HOME", QFile::encodeName(work.filePath(QStringLiteral("data"))));
    QApplication app(argc, argv);
    Prefs::setFilePath(work.filePath(QStringLiteral("preferences.ini")));
    // Signed out and with a server nothing answers at, the page's bank sizes and exam logs fail at once.
    preparePageBench();
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 15;

    // 1. Recording.
    StudyHistory& history = StudyHistory::current();
    std::printf("history: %s\n", qPrintable(history.path()));
    std::vector<JudgedAnswer> answers = makeAnswers();
    std::vector<double> perCall;
    perCall.reserve(answers.size());
    QElapsedTimer total;
    total.start();
    for (JudgedAnswer& a : answers) {
        QElapsedTimer one;
        one.start();
        history.record(std::move(a));
        perCall.push_back(one.nsecsElapsed() / 1e6);
    }
    const double recordMs = total.nsecsElapsed() / 1e6;
    QElapsedTimer writing;
    writing.start();
    history.flush();
    const double flushMs = writing.nsecsElapsed() / 1e6;
    double sum = 0;
    for (double d : perCall)
        sum += d;
    std::printf(
        "record(): %d answers in %.1f ms on the calling thread: average %.4f ms per answer (goal < 0.1), "
        "99th percentile %.4f ms, slowest %.3f ms\n",
        kAnswers, recordMs, sum / kAnswers, percentile(perCall, 0.99),
        *std::max_element(perCall.begin(), perCall.end()));
    std::vector<int> slow; // calls over 1 ms
    for (size_t i = 0; i < perCall.size(); ++i)
        if (perCall[i] > 1)
            slow.push_back(int(i));
    std::printf("calls over 1 ms: %zu of %d", slow.size(), kAnswers);
    for (size_t i = 0; i < std::min<size_t>(slow.size(), 8); ++i)
        std::printf("%s#%d %.1f ms", i ? ", " : " (", slow[i], perCall[size_t(slow[i])]);
    std::printf("%s\n", slow.empty() ? "" : ")");
    std::printf(
        "the worker finished writing %.0f ms after the last record() (%d answers stored for the page)\n",
        flushMs, history.answerCount(kSubject, kVehicle));

    // 2. The data step.
    storeExams();
    const QList<ExamPoint> exams = localExamHistory(kSubject, kVehicle);
    QMap<int, int> totals;
    for (const progress::Category& c : progress::kCategories)
        totals.insert(c.categoryId, 250);
    const QByteArray path = QFile::encodeName(history.path());
    sqlite3* kept = nullptr;
    sqlite3_open_v2(path.constData(), &kept, SQLITE_OPEN_READONLY, nullptr);
    // Once each before timing: caches warm.
    buildProgress(history, kSubject, kVehicle, exams, totals, 100, 100);
    tallyThroughC(path);
    std::vector<double> qt, c, cKept, local;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer t;
        t.start();
        const ProgressData data = buildProgress(history, kSubject, kVehicle, exams, totals, 100, 100);
        qt.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        const std::vector<Tally> rows = tallyThroughC(path);
        c.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        tallyThroughC(path, kept);
        cKept.push_back(t.nsecsElapsed() / 1e6);
        t.restart();
        localExamHistory(kSubject, kVehicle);
        local.push_back(t.nsecsElapsed() / 1e6);
        if (rows.size() != 6 || data.categories.size() != 6 || data.categories[0].answered == 0)
            std::fprintf(stderr, "unexpected data: %zu rows\n", rows.size());
    }
    sqlite3_close(kept);
    const double qtMs = median(qt), cMs = median(c), cKeptMs = median(cKept);
    std::printf("data step (buildProgress through Qt SQL): %.2f ms; the same statement through the C API: "
                "%.2f ms (opened per read, as the history does), %.2f ms (one connection kept)\n",
                qtMs, cMs, cKeptMs);
    std::printf("data step ratio Qt SQL vs C API: %.2f (goal <= 1.2); against a kept C connection: %.2f\n",
                qtMs / cMs, qtMs / cKeptMs);
    std::printf("local exam list (preferences, not SQL): %.3f ms\n", median(local));

    // 3. The whole page.
    Stage stage;
    openPage(stage); // fonts and chart code warm
    std::vector<double> first, settled;
    int builds = 0;
    for (int r = 0; r < rounds; ++r) {
        const PageOpen o = openPage(stage);
        first.push_back(o.firstDrawnMs);
        settled.push_back(o.settledMs);
        builds = o.builds;
    }
    const double firstMs = median(first), settledMs = median(settled);
    std::printf("page open, charts drawn: %.2f ms = %.2fx the data step (goal <= 3); settled (bank sizes and "
                "server logs answered, %d builds): %.2f ms = %.2fx\n",
                firstMs, firstMs / qtMs, builds, settledMs, settledMs / qtMs);
    std::printf("medians of %d runs\n", rounds);
    return 0;
}
