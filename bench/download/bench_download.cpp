// Our side of the download benchmark.
//   bench_download download URL MD5 DATA_DIR   one download-and-verify into DATA_DIR; prints seconds
//                                              and the peak resident memory growth during it
//   bench_download md5 SECONDS                 MD5 throughput of the package digest, 16 KB blocks
#include "platform/app_process.h"
#include "update/upgrade_installer_io.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>

namespace {
// A value in kB from /proc/self/status ("VmRSS", "VmHWM").
long statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key) + 1).trimmed().split(' ').first().toLong();
    return -1;
}

// Resets the high-water mark so it measures only what follows (Linux 4.0+).
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

QCoro::Task<void> download(QString url, QString md5, int* rc) {
    const long before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    // Arguments are named: GCC 12 destroys temporaries built for a co_await's arguments twice.
    const std::function<void(double)> onProgress;
    const QString version = QStringLiteral("bench");
    const PackageExpectation expected{md5, {}};
    const auto path = co_await downloadInstallerFile(url, onProgress, version, expected);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const long peak = statusKb("VmHWM");
    std::printf("seconds %.3f\npeak_growth_mb %.1f\nok %d\n", seconds, (peak - before) / 1024.0,
                path ? 1 : 0);
    *rc = path ? 0 : 1;
    QCoreApplication::exit(*rc);
}

int md5Speed(double seconds) {
    QByteArray block(16 * 1024, 'x');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131 + 7);
    PackageDigest digest(false);
    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    while (timer.nsecsElapsed() < qint64(seconds * 1e9)) {
        for (int i = 0; i < 256; ++i)
            digest.addData(block.constData(), block.size());
        bytes += 256 * qint64(block.size());
    }
    const double s = timer.nsecsElapsed() / 1e9;
    std::printf("md5_bytes_per_second %.0f\n", bytes / s);
    return 0;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("md5"))
        return md5Speed(args[2].toDouble());
    if (args.size() != 5 || args[1] != QLatin1String("download")) {
        std::fprintf(stderr, "usage: bench_download download URL MD5 DATA_DIR | md5 SECONDS\n");
        return 2;
    }
    AppProcess::setAppDataFolderForTest(args[4]);
    int rc = 1;
    QTimer::singleShot(0, &app, [&] { QCoro::connect(download(args[2], args[3], &rc), &app, [] {}); });
    app.exec();
    return rc;
}
