// bench_offline API_URL TOKEN [ROUNDS]
// 1. The first download of the subject-1 bank (every page, the selected set) into an empty local bank:
//    median time, and how far the process's peak memory rose during the first download.
// 2. Opening a sequential practice (QuestionPager::open, mode "order") from the server on loopback and
//    from the complete local bank: medians and their ratio.
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "services/local_bank.h"
#include "services/net.h"
#include "services/question_pager.h"
#include "utils/app_settings.h"
#include "utils/prefs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its own copy, so sorting leaves the caller's samples in order. With an even count it picks
// the upper of the two middle values: 10 samples give index 5, the sixth smallest. The list must
// not be empty.
double medianMs(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

// Drops the Qt log lines; the figures go through printf and still appear.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// A line of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // A line such as "VmHWM:   20480 kB" is cut after the colon, trimmed and split at the space,
    // which leaves 20480.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The arguments come by value because the coroutine goes on using them after it has been
// suspended.
QCoro::Task<int> run(QStringList args) {
    const QString api = args.value(1);
    // A missing count means 10 rounds; one that is not a number parses as 0 and is raised to 3.
    const int rounds = std::max(3, args.value(3, QStringLiteral("10")).toInt());
    AppSettings::setServerBaseUrl(api);
    Net::reset();
    Net::session().setToken(args.value(2));
    const SubjectType subject{QStringLiteral("1"), QStringLiteral("科目一")};
    VehicleType car;
    car.id = 1;
    car.type = QStringLiteral("xiaoche");
    // Has to name the same subject and vehicle as `subject` and `car`, or the practice opened
    // below would not match the bank downloaded here.
    const BankScope scope{QStringLiteral("zh"), 1, QStringLiteral("xiaoche")};
    LocalBank& bank = LocalBank::current();
    QElapsedTimer t;

    if (qEnvironmentVariableIsSet("OFFLINE_BENCH_NET")) {
        std::vector<qint64> nets;
        // Runs one round more than asked for; round 0 is a warm-up and is not recorded. Four pages
        // of 500 cover the 2000 questions expected at the end.
        for (int r = 0; r <= rounds; ++r) {
            t.start();
            for (int p = 1; p <= 4; ++p) {
                const QVariantMap f{{"car", "xiaoche"}, {"exam", 1}, {"lang", "zh"},
                                    {"mode", "order"},  {"page", p}, {"limit", 500}};
                co_await Net::postRawToServer(QStringLiteral("/api/index/flutterQuestions"), QVariantMap(),
                                              f);
            }
            if (r)
                nets.push_back(t.nsecsElapsed());
        }
        std::printf("net only, 4 pages:       %7.2f ms\n", medianMs(nets));
    }
    // 1. First download.
    std::vector<qint64> downloads;
    qint64 growthKiB = 0;
    int stored = 0;
    for (int r = 0; r < rounds; ++r) {
        // Emptied every round, so that each sample is a full download.
        bank.clear();
        const qint64 before = statusKiB("VmRSS");
        t.start();
        if (!co_await bank.refresh(scope)) {
            std::fprintf(stderr, "download failed\n");
            co_return 1;
        }
        downloads.push_back(t.nsecsElapsed());
        // VmHWM is the highest resident size of the process so far and does not drop when memory
        // is freed, so only the first round shows what a download adds.
        if (r == 0)
            growthKiB = statusKiB("VmHWM") - before;
        stored = bank.status(scope).questions;
    }
    const double downloadMs = medianMs(downloads);
    std::printf("first download:          %d questions, %7.2f ms (median of %d)\n", stored, downloadMs,
                rounds);
    std::printf("memory growth:           %lld KiB peak above the start (goal <= 32 MiB)\n",
                qlonglong(growthKiB));
    std::printf("download_ms=%.3f\n", downloadMs);

    if (qEnvironmentVariableIsSet("OFFLINE_BENCH_DOWNLOAD_ONLY"))
        co_return 0;
    // 2. Opening a sequential practice.
    std::vector<qint64> fromServer, fromBank;
    int total = 0;
    for (int r = 0; r <= rounds; ++r) {
        // With the local bank off the pager has to ask the server; switched on again, it can read
        // what the last download round stored.
        LocalBank::setEnabled(false);
        t.start();
        auto pager = co_await QuestionPager::open(QuestionPageSource{subject, car});
        const qint64 serverNs = t.nsecsElapsed();
        LocalBank::setEnabled(true);
        t.start();
        // The server's pager stays alive until the round ends, so tearing it down falls outside
        // both timings.
        auto local = co_await QuestionPager::open(QuestionPageSource{subject, car});
        const qint64 bankNs = t.nsecsElapsed();
        total = local->total();
        if (r > 0) { // the first round warms the connection and the bank's copy in memory
            fromServer.push_back(serverNs);
            fromBank.push_back(bankNs);
        }
    }
    const double serverMs = medianMs(fromServer), bankMs = medianMs(fromBank);
    std::printf("open practice, server:   %7.2f ms (first page of %d)\n", serverMs, total);
    std::printf("open practice, bank:     %7.2f ms (every page)\n", bankMs);
    std::printf("ratio bank/server:       %7.2f  (goal <= 0.5)\n", bankMs / serverMs);
    // Growth is in KiB, so 32 * 1024 is the 32 MiB goal. Opening in 3 ms against 8 ms gives 0.375
    // and meets the other one.
    const bool met = bankMs / serverMs <= 0.5 && growthKiB <= 32 * 1024;
    std::printf("%s\n", met ? "GOAL MET (open, memory)" : "GOAL MISSED (open, memory)");
    // The exit code reflects only whether the last download stored all 2000 questions; a missed
    // goal is just printed.
    co_return stored == 2000 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s API_URL TOKEN [ROUNDS]\n", argv[0]);
        return 2;
    }
    // Folders and preferences of its own, gone afterwards.
    QStandardPaths::setTestModeEnabled(true);
    // Deletes its folder when main returns, after the event loop has ended.
    QTemporaryDir prefs;
    Prefs::setFilePath(prefs.filePath(QStringLiteral("preferences.ini")));
    if (!qEnvironmentVariableIsSet("OFFLINE_BENCH_CONSOLE"))
        qInstallMessageHandler(quiet);
    int rc = 1;
    // Kept in a named variable because the coroutine reaches `rc` and `app` through the lambda's
    // captures, which must outlive every suspension.
    auto task = [&]() -> QCoro::Task<void> {
        rc = co_await run(app.arguments());
        QCoreApplication::quit();
    };
    // The task starts at once and runs to its first suspension; the event loop below then resumes
    // it until it calls quit.
    auto running = task();
    app.exec();
    return rc;
}
