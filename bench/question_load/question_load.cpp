// bench_question_load API_URL TOKEN STATIC_URL PAGES [ROUNDS]
// Times loadQuestionListByMode (every page of 200, through Net: token, form body, envelope, records)
// against plain GETs of the same page bytes from a static server with the same client
// (QNetworkAccessManager, one request after the other). Prints medians and the ratio.
#include "models/subject_type.h"
#include "services/net.h"
#include "services/question_service.h"
#include "utils/app_settings.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double medianMs(std::vector<qint64> ns) {
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2] / 1e6;
}

// Net writes every exchange to the debug console; a learner's window has none attached, so the
// bench drops those lines (they are still formatted) instead of timing a terminal.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

QCoro::Task<qint64> fetchStatic(QNetworkAccessManager& client, QString base, int pages) {
    qint64 bytes = 0;
    for (int p = 1; p <= pages; ++p) {
        QNetworkRequest request(QUrl(base + QStringLiteral("page%1.json").arg(p)));
        request.setRawHeader("Accept", "application/json");
        std::unique_ptr<QNetworkReply> reply(client.get(request));
        co_await reply.get();
        bytes += reply->readAll().size();
    }
    co_return bytes;
}

QCoro::Task<int> run(QStringList args) {
    const QString api = args.value(1), staticBase = args.value(3);
    const int pages = args.value(4).toInt();
    const int rounds = std::max(5, args.value(5, QStringLiteral("30")).toInt());
    AppSettings::setServerBaseUrl(api);
    Net::reset();
    Net::session().setToken(args.value(2));
    const SubjectType subject{QStringLiteral("1"), QStringLiteral("科目一")};
    VehicleType car;
    car.id = 1;
    car.type = QStringLiteral("xiaoche");

    QNetworkAccessManager client;
    std::vector<qint64> loads, statics;
    qsizetype questions = 0;
    qint64 staticBytes = 0;
    QElapsedTimer t;
    // First round of each warms the connection and caches.
    for (int r = 0; r <= rounds; ++r) {
        t.start();
        const QuestionList list = co_await loadQuestionListByMode(subject, car, QStringLiteral("order"));
        const qint64 loadNs = t.nsecsElapsed();
        questions = list.size();

        t.start();
        staticBytes = co_await fetchStatic(client, staticBase, pages);
        const qint64 staticNs = t.nsecsElapsed();
        if (r > 0) {
            loads.push_back(loadNs);
            statics.push_back(staticNs);
        }
    }
    const double loadMs = medianMs(loads), staticMs = medianMs(statics);
    std::printf("loader (Net + records):  %lld questions in %d pages, %7.2f ms (median of %d)\n",
                qlonglong(questions), pages, loadMs, rounds);
    std::printf("nginx, same client:      %lld bytes in %d GETs,    %7.2f ms\n", qlonglong(staticBytes),
                pages, staticMs);
    std::printf("ratio loader/nginx:      %7.2f  (goal: loader < 50 ms and ratio <= 3)\n", loadMs / staticMs);
    std::printf("%s\n", loadMs < 50.0 && loadMs / staticMs <= 3.0 ? "GOAL MET" : "GOAL MISSED");
    co_return questions == 2000 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s API_URL TOKEN STATIC_URL PAGES [ROUNDS]\n", argv[0]);
        return 2;
    }
    if (!qEnvironmentVariableIsSet("QUESTION_LOAD_CONSOLE"))
        qInstallMessageHandler(quiet);
    int rc = 1;
    auto task = [&]() -> QCoro::Task<void> {
        rc = co_await run(app.arguments());
        QCoreApplication::quit();
    };
    auto running = task();
    app.exec();
    return rc;
}
