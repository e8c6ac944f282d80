// Sends N sequential small requests through QNetworkAccessManager, the way the application's Net
// does (form-encoded POST with a token header, or GET), and prints p50/p99 in milliseconds.
// Usage: server_latency_qt URL COUNT [TOKEN]   (with TOKEN: POST, else GET)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <vector>

// Chains the requests through one callback: each finished reply records its time and starts the
// next, so at most one request is in flight and a single timer serves them all. The samples are
// sorted once the event loop has ended.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: server_latency_qt URL COUNT [TOKEN]\n");
        return 2;
    }
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    // Text that isn't a number gives 0 and so runs as 10.
    const int count = std::max(10, atoi(argv[2]));
    const QByteArray token = argc > 3 ? QByteArray(argv[3]) : QByteArray();
    QNetworkAccessManager nam;
    std::vector<double> ms;
    int errors = 0;
    QElapsedTimer timer;
    std::function<void()> next = [&] {
        // Failures count towards the total too, so a server that refuses everything still ends the
        // run.
        if (static_cast<int>(ms.size()) + errors >= count + 5) {
            app.quit();
            return;
        }
        QNetworkRequest req(url);
        req.setRawHeader("Accept", "application/json");
        QNetworkReply* reply;
        timer.start();
        if (token.isEmpty()) {
            reply = nam.get(req);
        } else {
            req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
            req.setRawHeader("Token", token);
            req.setRawHeader("token", token);
            reply = nam.post(req, "token=" + token);
        }
        // `reply` is captured by value because the local pointer is gone when the handler runs;
        // the rest lives in main until exec() returns.
        QObject::connect(reply, &QNetworkReply::finished, &app, [&, reply] {
            double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            reply->readAll();
            if (reply->error() != QNetworkReply::NoError)
                ++errors;
            else
                ms.push_back(elapsed);
            // Deferred, since the reply is still emitting finished().
            reply->deleteLater();
            next();
        });
    };
    next();
    app.exec();
    // The first requests open the connection; drop them.
    if (ms.size() > 5)
        ms.erase(ms.begin(), ms.begin() + 5);
    std::sort(ms.begin(), ms.end());
    // Index p * n into the sorted times: with 200 samples p99 reads index 198, the second slowest.
    auto pct = [&](double p) {
        return ms.empty()
                   ? 0.0
                   : ms[std::min(ms.size() - 1, static_cast<size_t>(p * static_cast<double>(ms.size())))];
    };
    std::printf("p50_ms=%.3f p99_ms=%.3f n=%zu errors=%d\n", pct(0.5), pct(0.99), ms.size(), errors);
    return errors ? 1 : 0;
}
