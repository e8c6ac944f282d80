// The logger against real files in a temporary documents folder, with a hand-driven clock.
#include "utils/logger_util.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <cmath>
#include <limits>

namespace {

// Drives LoggerUtil from formatting up to batched writing, and judges it by the log files and by
// the console lines it emits. A message handler collects those lines in one static list, which is
// emptied before each test. Tests that write use a Fixture, whose init() must run before entries
// are accepted. From there entries gather in a buffer until the fiftieth starts an append in the
// background or flush() writes them at once, and writeFinished tells how an append ended.
QStringList& consoleLines() {
    static QStringList lines;
    return lines;
}

void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message) {
    consoleLines() << message;
}

// A file that cannot be opened reads as empty text, so tests that care whether it exists ask
// QFile::exists instead.
QString readAll(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Matches only the start of a line, which lets a test pin the symbol put before an entry.
bool consoleHas(const QString& prefix) {
    for (const QString& line : consoleLines())
        if (line.startsWith(prefix))
            return true;
    return false;
}

const QDateTime kNoon(QDate(2024, 3, 10), QTime(12, 0, 0));

// A logger on its own temporary documents folder with a clock the test moves by hand.
struct Fixture {
    // Declared before the logger, so it is destroyed after it and the folder still exists while
    // the logger shuts down.
    QTemporaryDir documents;
    QDateTime clock = kNoon;
    LoggerUtil logger;

    Fixture() {
        logger.setDocumentsPath(documents.path());
        // The lambda holds this and reads the clock on each call, so changing the member moves the
        // logger's time. A Fixture must therefore stay where it was built.
        logger.setClockForTest([this] { return clock; });
    }
    // init() is a coroutine; waitFor runs an event loop until it has finished.
    void init() { QCoro::waitFor(logger.init()); }
    QString fileFor(const QDate& date) const { return logger.logFilePath(date); }
};

} // namespace

class LoggerUtilTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. The list is static, so without clearing it
    // lines from an earlier test could satisfy consoleHas.
    void init() {
        consoleLines().clear();
        qInstallMessageHandler(captureConsole);
    }
    // A null handler brings back Qt's default output.
    void cleanup() { qInstallMessageHandler(nullptr); }

    // The level is padded to 7 characters and the tag to 12, counted in characters and not in
    // UTF-16 units. The four-character Chinese tag gets 8 spaces. The car emoji takes two units
    // but counts as one, so it gets 11. A tag of 15 characters is kept whole.
    void entryLayout_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("expected");
        const QString ts = QStringLiteral("2024-03-10 12:00:00.000");
        QTest::newRow("chinese tag padded by characters")
            << int(LogLevel::info) << QStringLiteral("应用启动")
            << ts + QStringLiteral(" [INFO   ] [应用启动        ] 启动应用");
        QTest::newRow("level already 7 wide") << int(LogLevel::warning) << QStringLiteral("API")
                                              << ts + QStringLiteral(" [WARNING] [API         ] 启动应用");
        QTest::newRow("long tag is not cut") << int(LogLevel::error) << QStringLiteral("ABCDEFGHIJKLMNO")
                                             << ts + QStringLiteral(" [ERROR  ] [ABCDEFGHIJKLMNO] 启动应用");
        QTest::newRow("emoji counts as one character")
            << int(LogLevel::api) << QStringLiteral("🚗")
            << ts + QStringLiteral(" [API    ] [🚗           ] 启动应用");
    }
    void entryLayout() {
        QFETCH(int, level);
        QFETCH(QString, tag);
        QFETCH(QString, expected);
        // Empty data leaves out the data block, so the entry is a single line.
        QCOMPARE(LoggerUtil::formatEntry(kNoon, LogLevel(level), tag, QStringLiteral("启动应用"), {}),
                 expected);
    }

    void dataBlockIsTwoSpaceJsonInGivenOrder() {
        // The top level keeps the order given here. The nested QVariantMap sorts its keys, which
        // is why "a" comes before "b" in the expected text although "b" is inserted first. The
        // empty map and the invalid QVariant cover {} and null.
        const LoggerUtil::LogData data{
            {QStringLiteral("step"), QStringLiteral("加载")},
            {QStringLiteral("count"), 3},
            {QStringLiteral("nested"),
             QVariantMap{{QStringLiteral("b"), true},
                         {QStringLiteral("a"), QVariantList{1, QStringLiteral("x\"y")}}}},
            {QStringLiteral("empty"), QVariantMap{}},
            {QStringLiteral("none"), QVariant()},
        };
        const QString entry = LoggerUtil::formatEntry(kNoon, LogLevel::info, QStringLiteral("首页加载"),
                                                      QStringLiteral("加载"), data);
        const QString expected = QStringLiteral("2024-03-10 12:00:00.000 [INFO   ] [首页加载        ] 加载\n"
                                                "    数据: {\n"
                                                "  \"step\": \"加载\",\n"
                                                "  \"count\": 3,\n"
                                                "  \"nested\": {\n"
                                                "    \"a\": [\n"
                                                "      1,\n"
                                                "      \"x\\\"y\"\n"
                                                "    ],\n"
                                                "    \"b\": true\n"
                                                "  },\n"
                                                "  \"empty\": {},\n"
                                                "  \"none\": null\n"
                                                "}");
        QCOMPARE(entry, expected);
    }

    void dataThatIsNotJsonFallsBackToPlainForm() {
        // JSON has no NaN. One such value switches the whole block to the plain form, so y also
        // loses its quotes.
        const LoggerUtil::LogData data{{QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN()},
                                       {QStringLiteral("y"), QStringLiteral("z")}};
        const QString entry =
            LoggerUtil::formatEntry(kNoon, LogLevel::info, QStringLiteral("t"), QStringLiteral("m"), data);
        QVERIFY2(entry.endsWith(QStringLiteral("\n    数据: {x: nan, y: z}")), qPrintable(entry));
    }

    void truncation_data() {
        QTest::addColumn<QString>("response");
        QTest::addColumn<QString>("expected");
        // Exactly the limit: 1000 characters pass unchanged, and one more brings the cut and the
        // note with the full length.
        const QString k1000(1000, QLatin1Char('a'));
        QTest::newRow("1000 stays whole") << k1000 << k1000;
        QTest::newRow("1001 is cut") << k1000 + QLatin1Char('b')
                                     << k1000 + QStringLiteral("... (截断，总长度: 1001)");
        // Each emoji is a surrogate pair, so this string has a QString size of 2000 but counts as
        // 1000 characters.
        QString pairs;
        for (int i = 0; i < 1000; ++i)
            pairs += QStringLiteral("😀");
        QTest::newRow("1000 emoji are 1000 characters") << pairs << pairs;
        // The cut falls after 1000 whole emoji, and the note gives 1001, not the 2002 units that
        // QString::size() would report.
        QTest::newRow("pairs are never split")
            << pairs + QStringLiteral("😀") << pairs + QStringLiteral("... (截断，总长度: 1001)");
        QTest::newRow("empty") << QString() << QString();
    }
    void truncation() {
        QFETCH(QString, response);
        QFETCH(QString, expected);
        QCOMPARE(LoggerUtil::truncateResponse(response), expected);
    }

    void maskingCoversSensitiveKeysAtAnyDepth() {
        // The token sits inside an inner map to prove that masking descends. The account has to
        // come through unchanged, so masking goes by key and does not blank everything.
        const QVariantMap masked = LoggerUtil::maskSensitive(
            {{QStringLiteral("account"), QStringLiteral("learner")},
             {QStringLiteral("password"), QStringLiteral("s3cret")},
             {QStringLiteral("confirmPassword"), QStringLiteral("s3cret")},
             {QStringLiteral("inner"), QVariantMap{{QStringLiteral("token"), QStringLiteral("abc")}}}});
        QCOMPARE(masked.value(QStringLiteral("account")).toString(), QStringLiteral("learner"));
        QCOMPARE(masked.value(QStringLiteral("password")).toString(), LoggerUtil::mask);
        QCOMPARE(masked.value(QStringLiteral("confirmPassword")).toString(), LoggerUtil::mask);
        QCOMPARE(masked.value(QStringLiteral("inner")).toMap().value(QStringLiteral("token")).toString(),
                 LoggerUtil::mask);
    }

    void apiEntryKeysInOrderAndSecretsNeverReachFileOrConsole() {
        Fixture f;
        f.init();
        LoggerUtil::ApiArgs args;
        // Secrets are placed in both params and body, as each is logged under its own key.
        args.params = QVariantMap{{QStringLiteral("token"), QStringLiteral("tok-123")}};
        args.body = QVariantMap{{QStringLiteral("account"), QStringLiteral("learner")},
                                {QStringLiteral("password"), QStringLiteral("s3cret")}};
        args.statusCode = 200;
        args.response = QStringLiteral("{\"code\":1}");
        args.errorMsg = QStringLiteral("none");
        args.durationMs = 42;
        f.logger.api(QStringLiteral("/api/user/pcLogin"), QStringLiteral("POST"), args);
        // A single entry is far below the batch size, so without this call nothing would be in the
        // file yet.
        f.logger.flush();

        const QString text = readAll(f.fileFor(kNoon.date()));
        QVERIFY(!text.contains(QStringLiteral("s3cret")));
        QVERIFY(!text.contains(QStringLiteral("tok-123")));
        // The console gets its own copy of the entry, so masking must happen before the two
        // outputs part.
        QVERIFY(!consoleLines().join(QLatin1Char('\n')).contains(QStringLiteral("s3cret")));
        QVERIFY(text.startsWith(
            QStringLiteral("2024-03-10 12:00:00.000 [API    ] [API         ] /api/user/pcLogin\n")));
        // Top-level keys stand after exactly two spaces and a quote, while nested ones are
        // indented by four and are passed over. Splitting at the quotes makes section 1 the key:
        // the line for "method" yields method.
        QStringList keys;
        for (const QString& line : text.split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("  \"")))
                keys << line.section(QLatin1Char('"'), 1, 1);
        // Two names differ from the argument fields: errorMsg is logged as "error" and durationMs
        // as "duration".
        QCOMPARE(keys, (QStringList{"method", "url", "params", "body", "statusCode", "response", "error",
                                    "duration"}));
        QVERIFY(text.contains(QStringLiteral("\"duration\": \"42ms\"")));
        QVERIFY(text.contains(QStringLiteral("\"password\": \"******\"")));
        QVERIFY(consoleHas(QStringLiteral("🌐 2024-03-10 12:00:00.000 [API    ]")));
    }

    void consoleEchoCarriesLevelPrefix() {
        Fixture f;
        f.init();
        f.logger.info(QStringLiteral("t"), QStringLiteral("i"));
        f.logger.warning(QStringLiteral("t"), QStringLiteral("w"));
        f.logger.error(QStringLiteral("t"), QStringLiteral("e"), QStringLiteral("boom"));
        QVERIFY(consoleHas(QStringLiteral("📝 2024")));
        // The warning sign is followed by a variation selector and two spaces, where the other
        // levels have one space.
        QVERIFY(consoleHas(QStringLiteral("\u26A0\uFE0F  2024")));
        QVERIFY(consoleHas(QStringLiteral("❌ 2024")));
    }

    void initRemovesOnlyLogsOlderThanAWeek() {
        Fixture f;
        const QString logs = f.documents.path() + QStringLiteral("/logs");
        QVERIFY(QDir().mkpath(logs));
        // Ages are relative to the fixture's clock, not to the real date. app_recent.log is 7 days
        // and 23 hours old and stays, while app_old.log is exactly 8 days old and goes. The last
        // two are far older but stay, because their names do not have the app_ start and .log
        // ending of a log file.
        const struct {
            const char* name;
            QDateTime modified;
            bool survives;
        } files[] = {
            {"app_recent.log", kNoon.addDays(-7).addSecs(-23 * 3600), true},
            {"app_old.log", kNoon.addDays(-8), false},
            {"old.txt", kNoon.addDays(-30), true},
            {"app_old.log.bak", kNoon.addDays(-30), true},
        };
        for (const auto& file : files) {
            QFile out(logs + QLatin1Char('/') + QLatin1String(file.name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("x\n");
            out.flush(); // a later flush at close would move the time again
            QVERIFY(out.setFileTime(file.modified, QFileDevice::FileModificationTime));
        }
        // Runs only after the files have their times, since the clean-up is part of init().
        f.init();
        for (const auto& file : files)
            QCOMPARE(QFile::exists(logs + QLatin1Char('/') + QLatin1String(file.name)), file.survives);
        QVERIFY(
            consoleHas(QStringLiteral("【日志系统】删除旧日志: ") + logs + QStringLiteral("/app_old.log")));
        QVERIFY(consoleHas(QStringLiteral("【日志系统】初始化完成，日志目录: ") + logs));
    }

    void nothingIsLoggedBeforeInit() {
        Fixture f;
        f.logger.info(QStringLiteral("t"), QStringLiteral("m"));
        // An early entry is dropped, not held back for later: neither the buffer nor the console
        // has it.
        QCOMPARE(f.logger.bufferedCount(), 0);
        QVERIFY(consoleLines().isEmpty());
    }

    void writesInBatchesOfFifty() {
        Fixture f;
        f.init();
        // Connected before any entry is logged, so the signal of the first append cannot be
        // missed.
        QSignalSpy written(&f.logger, &LoggerUtil::writeFinished);
        for (int i = 0; i < 49; ++i)
            f.logger.info(QStringLiteral("t"), QStringLiteral("entry %1").arg(i));
        QVERIFY(!f.logger.isWriting());
        // Gives the event loop time to run, which would expose a write queued by fewer than 50
        // entries.
        QTest::qWait(20);
        QVERIFY(!QFile::exists(f.fileFor(kNoon.date())));

        // The fiftieth entry, numbered from 0, fills the batch and starts the append.
        f.logger.info(QStringLiteral("t"), QStringLiteral("entry 49"));
        // Already true when info() returns. The writing state ends only later, so the loop below
        // logs into a running append.
        QVERIFY(f.logger.isWriting());
        // Logged while the append runs: kept for the next write, never written twice.
        for (int i = 50; i < 60; ++i)
            f.logger.info(QStringLiteral("t"), QStringLiteral("entry %1").arg(i));
        QVERIFY(written.wait(5000));
        QCOMPARE(written.first().first().toBool(), true);
        // Of 60 entries the finished append removes just its own 50 from the buffer.
        QCOMPARE(f.logger.bufferedCount(), 10);
        QString text = readAll(f.fileFor(kNoon.date()));
        // Each of these entries has no data and so takes one line, which makes newlines a count of
        // entries.
        QCOMPARE(text.count(QLatin1Char('\n')), 50);
        QVERIFY(text.endsWith(QStringLiteral("entry 49\n")));

        // Writes the remaining 10 before returning, without waiting for the batch to fill.
        f.logger.flush();
        QCOMPARE(f.logger.bufferedCount(), 0);
        text = readAll(f.fileFor(kNoon.date()));
        const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 60);
        // Checks every position, so a lost, repeated or reordered entry between the two writes
        // would show.
        for (int i = 0; i < 60; ++i)
            QVERIFY(lines[i].endsWith(QStringLiteral("] entry %1").arg(i)));
    }

    void flushWaitsForARunningWrite() {
        Fixture f;
        f.init();
        for (int i = 0; i < 55; ++i)
            f.logger.info(QStringLiteral("t"), QStringLiteral("entry %1").arg(i));
        f.logger.flush(); // the first 50 are still being appended
        // flush() has to wait for the running append and then write the other 5 itself. Writing at
        // once could put entry 50 ahead of the first batch or write that batch twice.
        QCOMPARE(f.logger.bufferedCount(), 0);
        QVERIFY(!f.logger.isWriting());
        const QStringList lines =
            readAll(f.fileFor(kNoon.date())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 55);
        QVERIFY(lines.last().endsWith(QStringLiteral("entry 54")));
        QTest::qWait(20); // the queued completion of the first append must not remove anything now
        QCOMPARE(f.logger.bufferedCount(), 0);
    }

    void entryWrittenAfterMidnightGoesToNextDaysFile() {
        Fixture f;
        f.init();
        const QDateTime lateEvening(QDate(2024, 3, 10), QTime(23, 59, 59));
        f.clock = lateEvening;
        // The timestamp is fixed here, at the moment of logging.
        f.logger.info(QStringLiteral("t"), QStringLiteral("late"));
        f.clock = QDateTime(QDate(2024, 3, 11), QTime(0, 0, 1));
        f.logger.flush();
        // The file is chosen by the clock at the time of writing, so the late entry lands in the
        // file for 11 March and none is created for 10 March.
        QVERIFY(!QFile::exists(f.fileFor(QDate(2024, 3, 10))));
        QVERIFY(readAll(f.fileFor(QDate(2024, 3, 11)))
                    .startsWith(QStringLiteral("2024-03-10 23:59:59.000 [INFO   ]")));
    }

    void unusableFolderOnlyReportsOnTheConsole() {
        QTemporaryDir dir;
        // An ordinary file takes the place of the documents folder, so no logs folder can be
        // created beneath it. This fails whatever rights the user has.
        const QString notAFolder = dir.filePath(QStringLiteral("documents"));
        {
            QFile file(notAFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        LoggerUtil logger;
        logger.setDocumentsPath(notAFolder);
        // The failure is reported on the console but does not leave the coroutine as an exception.
        QCoro::waitFor(logger.init());
        QVERIFY(consoleHas(QStringLiteral("【日志系统】初始化失败: ")));

        QSignalSpy written(&logger, &LoggerUtil::writeFinished);
        // Logging stays on after the failed init(), so the fiftieth entry still starts an append,
        // which then fails.
        for (int i = 0; i < 50; ++i)
            logger.info(QStringLiteral("t"), QStringLiteral("entry %1").arg(i));
        QVERIFY(written.wait(5000));
        QCOMPARE(written.first().first().toBool(), false);
        QVERIFY(consoleHas(QStringLiteral("【日志系统】刷新日志文件失败: ")));
        QCOMPARE(logger.bufferedCount(), 50); // kept for a later attempt

        // Removes the message of the first failed write, so the next check can only be met by the
        // one from flush().
        consoleLines().clear();
        logger.flush();
        QVERIFY(consoleHas(QStringLiteral("【日志系统】刷新日志文件失败: ")));
        // A failed flush() keeps the entries as well; they leave the buffer only once they are
        // written.
        QCOMPARE(logger.bufferedCount(), 50);
    }
};

// A core application is enough: no window is needed, but the event loop is, for the waits and
// queued signals.
QTEST_GUILESS_MAIN(LoggerUtilTest)
#include "logger_util_test.moc"
