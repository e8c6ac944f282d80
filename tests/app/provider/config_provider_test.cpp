// Configuration state: vehicle-type decoding, the local category file, language, theme, titles.
#include "page_test_base.h"

#include "generated/intl/l10n.h"
#include "models/vehicle_type.h"
#include "provider/config_provider.h"
#include "utils/prefs.h"
#include "utils/session_title.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Decoding is tested on JSON held in memory, then on files written to a temporary folder, then
// through the provider and the loaded texts. The preferences store and the current locale outlive
// a single provider, so the later tests set them up first and do not rely on what an earlier slot
// left behind.
class ConfigProviderTest : public PageTest {
    Q_OBJECT
private:
    QTemporaryDir dir;

    // Every call rewrites the same path, so a path returned earlier then reads the newest content.
    // The local QFile is closed on return, which flushes the bytes before the caller reads them.
    QString writeFile(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("category/category.json"));
        // QFile does not create missing folders; mkpath does, and it also succeeds when the folder
        // is already there.
        QDir().mkpath(dir.filePath(QStringLiteral("category")));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(content);
        return path;
    }

private slots:
    // An id may come as a number or as digits in text, and both give 3. Letters or a missing key
    // give null and raise no error.
    void idDecoding_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("id"); // -1 = null
        QTest::newRow("number") << QByteArray(R"({"id":3})") << 3;
        QTest::newRow("text") << QByteArray(R"({"id":"3"})") << 3;
        QTest::newRow("letters") << QByteArray(R"({"id":"abc"})") << -1;
        QTest::newRow("absent") << QByteArray(R"({})") << -1;
    }

    void idDecoding() {
        QFETCH(QByteArray, json);
        QFETCH(int, id);
        const auto m = VehicleType::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(m.id, id < 0 ? std::nullopt : std::optional<int>(id));
    }

    // Unlike id, a text key is strict: a number under "type" throws.
    void textKeyWithNumberFails() {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 VehicleType::fromJson(QJsonDocument::fromJson(R"({"type":5})").object()));
    }

    // The output is compared as exact text, so unset fields must appear as null and the keys must
    // keep this order. QJsonObject would sort them, putting "desc" first.
    void writerKeepsKeyOrder() {
        VehicleType m = VehicleType::defaultType();
        QCOMPARE(
            QString::fromUtf8(m.toJsonBytes()),
            QStringLiteral(R"({"id":1,"pid":null,"type":null,"name":"小车","ug_name":"پىكاپ","pinyin":null,)"
                           R"("image":null,"desc":null,"status":null,"type_text":null})"));
        QCOMPARE(VehicleType::fromJson(QJsonDocument::fromJson(m.toJsonBytes()).object()), m);
    }

    void localFile() {
        const QString path =
            writeFile(R"([{"id":1,"type":"jiashizheng","name":"小车"},)"
                      R"({"id":2,"type":"other","name":"x"},{"id":"4","type":"jiashizheng"},)"
                      R"({"id":3,"type":"keche","name":"客车"}])");
        QCOMPARE(readConfigFile(path).size(), 4);
        // Vehicle-type entries: "jiashizheng" ones and those carrying a real vehicle code.
        const auto filtered = readConfigListByType(path);
        // Of the four entries only id 2 ("other") drops out. The rest keep their file order, so
        // index 1 is the entry whose id was the text "4", accepted without a name.
        QCOMPARE(filtered.size(), 3);
        QCOMPARE(filtered[1].id, std::optional<int>(4));
        QCOMPARE(filtered[2].type, std::optional<QString>("keche"));

        // A missing file or a top-level object counts as an empty list, while malformed JSON or a
        // bad array element throws.
        QVERIFY(readConfigFile(dir.filePath(QStringLiteral("missing.json"))).isEmpty());
        QVERIFY(readConfigFile(writeFile(R"({"id":1})")).isEmpty()); // an object, not an array
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, readConfigFile(writeFile(R"([{"type":5}])")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, readConfigFile(writeFile("[1, 2]")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, readConfigFile(writeFile("{not json")));
    }

    void languageAndTheme() {
        Prefs::store().clear();
        ConfigProvider config;
        QSignalSpy changed(&config, &ConfigProvider::changed);
        QVERIFY(config.isChinese());
        config.updateLan(QStringLiteral("UG"));
        QVERIFY(!config.isChinese());
        // The parameter is lower case although the stored preference keeps "UG" as given.
        QCOMPARE(config.langParam(), QStringLiteral("ug"));
        QCOMPARE(Prefs::store().value("language").toString(), QStringLiteral("UG"));
        // The one call also makes the language's texts current.
        QCOMPARE(S::currentLocaleName(), QStringLiteral("zh_UG"));
        QCOMPARE(S::current().dialog_opt_cancel(), QStringLiteral("ئەمەلدىن قالدۇرۇش"));
        config.toggleTheme();
        QVERIFY(config.isDarkMode());
        ConfigProvider again;
        again.restoreTheme();
        QVERIFY(again.isDarkMode());
        // One signal for the language and one for the theme. The second provider's signals are not
        // counted, because the spy watches only the first.
        QCOMPARE(changed.size(), 2);
    }

    // Titles follow the loaded locale, so it is set before the first check and put back to Chinese
    // at the end. Sessions without a title give an empty string.
    void titles() {
        S::load(AppLocale::zhCN());
        QCOMPARE(studySessionTitle(StudySession::mockExam), QStringLiteral("模拟考试"));
        QCOMPARE(studySessionTitle(StudySession::selected), QStringLiteral("精选题库"));
        QCOMPARE(studySessionTitle(StudySession::untitled), QString());
        QCOMPARE(studySessionTitle(StudySession::review), QStringLiteral("错题复习"));
        QCOMPARE(studySessionTitle(StudySession::specialMock), QString());
        S::load(AppLocale::zhUG());
        QCOMPARE(studySessionTitle(StudySession::review), QStringLiteral("خاتا سۇئاللارنى تەكرارلاش"));
        S::load(AppLocale::zhCN());
    }
};

QTEST_GUILESS_MAIN(ConfigProviderTest)
#include "config_provider_test.moc"
