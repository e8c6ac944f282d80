// The vehicle chooser in an app window against an in-process server: the badge rules, the stored list
// first and the server's a moment later (kept in the configuration), the local category file when the
// server fails (the current type still marked, nothing stored), the failure message and its retry, the
// Uyghur names, and what tapping or closing returns.
#include "coro_wait.h"
#include "http_fixture.h"
#include "page_test_base.h"

#include "app.h"
#include "home/vehicle_chooser_dialog.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "services/net.h"
#include "utils/async.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>

namespace {

const QString kConfig = QStringLiteral("/api/index/flutterConfig");

const QByteArray kServerTypes =
    R"({"categories":[{"id":1,"type":"xiaoche","name":"小车","ug_name":"پىكاپ","type_text":" C1/C2/C3 "},)"
    R"({"id":2,"type":"huoche","name":"货车","ug_name":"يۈك ماشىنىسى","type_text":"A2/B2"},)"
    R"({"id":3,"type":"keche","name":"客车"}]})";

// The cards of the server's list, in its order (the two-type lists put 小车 and 货车 first too).
constexpr int kCarCard = 0;
constexpr int kTruckCard = 1;
constexpr int kCoachCard = 2;

VehicleType vehicle(std::optional<int> id, const char* name, const char* typeText = nullptr,
                    const char* desc = nullptr) {
    VehicleType v;
    v.id = id;
    if (name)
        v.name = QString::fromUtf8(name);
    if (typeText)
        v.typeText = QString::fromUtf8(typeText);
    if (desc)
        v.desc = QString::fromUtf8(desc);
    return v;
}

} // namespace

class VehicleChooserTest : public PageTest {
    Q_OBJECT
private:
    std::unique_ptr<HttpFixture> server;
    std::atomic<int> configStatus{200};
    std::atomic<bool> withCategories{true};
    QPointer<QWidget> page;
    QTemporaryDir root;
    std::optional<std::optional<VehicleType>> result;

    ConfigProvider* config() const { return app->configProvider(); }

    // Opens the chooser over a page of the window; its result lands in `result`.
    VehicleChooserDialog* open() {
        result.reset();
        runDetached(
            [](QWidget* context, std::optional<std::optional<VehicleType>>* out) -> QCoro::Task<void> {
                *out = co_await showVehicleChooser(context);
            }(page, &result));
        if (!QTest::qWaitFor([this] { return app->findChild<VehicleChooserDialog*>() != nullptr; }, 2000))
            return nullptr;
        return app->findChild<VehicleChooserDialog*>();
    }

    void writeLocalFile(const QByteArray& json) {
        QDir().mkpath(root.filePath("category"));
        QFile file(root.filePath("category/category.json"));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(json);
    }

    int configRequests() const {
        int n = 0;
        for (const RecordedRequest& r : server->requests())
            n += r.path == kConfig;
        return n;
    }

    void initSuite() override {
        server = std::make_unique<HttpFixture>();
        server->on(kConfig, [this](const RecordedRequest&) {
            FixtureReply r = HttpFixture::envelope(1, withCategories ? kServerTypes : QByteArray("{}"));
            r.status = configStatus;
            return r;
        });
        useServer(server->baseUrl());
        useToken(QStringLiteral("tok"));
    }

    // The current type is 货车, and the chooser opens over a blank page.
    void initPage() override {
        server->clearRequests();
        configStatus = 200;
        withCategories = true;
        QFile::remove(root.filePath("category/category.json"));
        openApp();
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        config()->setConfigRootForTest(root.path());
        config()->updateCurrentLicenseType(vehicle(2, "货车"));
        page = new QWidget;
        app->navigator()->push(page);
    }

private slots:
    void badges_data() {
        QTest::addColumn<VehicleType>("v");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("badge");
        QTest::newRow("type text trimmed") << vehicle(1, "小车", "  C1  ", "x") << 0 << "C1";
        QTest::newRow("description when no type text") << vehicle(1, "小车", " ", " D ") << 0 << "D";
        QTest::newRow("轿车") << vehicle(1, "家用轿车") << 0 << "C1/C2/C3";
        QTest::newRow("大车") << vehicle(2, "大车") << 0 << "A2/B2";
        QTest::newRow("轻型 and 客车: 客车 first") << vehicle(3, "轻型客车") << 0 << "A1/A3/B1";
        QTest::newRow("摩托") << vehicle(4, "两轮摩托") << 0 << "D/E/F";
        QTest::newRow("牵引") << vehicle(5, "牵引车") << 0 << "C6";
        QTest::newRow("no rule: first letter") << vehicle(6, "tractor") << 0 << "T";
        QTest::newRow("empty name: N and the id") << vehicle(7, "") << 2 << "N7";
        QTest::newRow("no name, no id: N and the position") << vehicle(std::nullopt, nullptr) << 2 << "N2";
    }
    void badges() {
        QFETCH(VehicleType, v);
        QFETCH(int, index);
        QFETCH(QString, badge);
        QCOMPARE(vehicleBadgeText(v, index), badge);
    }

    // The stored list at once, the server's 300 ms later (then stored); tapping a card returns it.
    void storedThenServerList() {
        config()->updateLicenseTypeList({vehicle(1, "小车"), vehicle(2, "货车")});
        VehicleChooserDialog* chooser = open();
        QVERIFY(chooser);
        QTRY_COMPARE(chooser->shownList().size(), 2);
        QCOMPARE(configRequests(), 0);
        QVERIFY(chooser->isCardSelected(kTruckCard));
        QTRY_COMPARE(chooser->shownList().size(), 3);
        QCOMPARE(configRequests(), 1);
        QCOMPARE(config()->categories().size(), 3);
        QCOMPARE(chooser->cardBadge(kCarCard), QStringLiteral("C1/C2/C3"));
        QCOMPARE(chooser->cardBadge(kCoachCard), QStringLiteral("A1/A3/B1"));
        QVERIFY(chooser->isCardSelected(kTruckCard));
        QVERIFY(!chooser->isCardSelected(kCarCard));
        QTRY_COMPARE(QApplication::focusWidget(),
                     chooser->cards()[kTruckCard]); // the keyboard starts on the current type
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        clickOn(chooser->cards()[kCoachCard]);
        QTRY_VERIFY(result.has_value());
        QVERIFY(result->has_value());
        QCOMPARE((*result)->name, std::optional<QString>("客车"));
        QCOMPARE((*result)->type, std::optional<QString>("keche"));
    }

    // The server fails (or answers without "categories"): the local file, with the current type marked,
    // not stored. Closing returns none.
    void localFileWhenTheServerCannotAnswer_data() {
        QTest::addColumn<bool>("serverFails");
        QTest::newRow("server error") << true;
        QTest::newRow("no categories") << false;
    }
    void localFileWhenTheServerCannotAnswer() {
        QFETCH(bool, serverFails);
        if (serverFails)
            configStatus = 500;
        else
            withCategories = false;
        writeLocalFile(R"([{"id":1,"type":"jiashizheng","name":"小车"},{"id":9,"type":"other","name":"x"},)"
                       R"({"id":2,"type":"huoche","name":"货车"}])");
        VehicleChooserDialog* chooser = open();
        QTRY_COMPARE(chooser->state(), VehicleChooserDialog::State::list);
        QCOMPARE(chooser->shownList().size(), 2);
        QVERIFY(chooser->isCardSelected(kTruckCard));
        QVERIFY(config()->categories().isEmpty());
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        clickOn(chooser->closeButton());
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
        QCOMPARE(config()->currentLicenseType()->id, std::optional<int>(2));
    }

    // Neither server nor local file: a message and a retry instead of a spinner that never ends.
    void failureMessageAndRetry() {
        configStatus = 500;
        VehicleChooserDialog* chooser = open();
        QVERIFY(chooser);
        QCOMPARE(chooser->state(), VehicleChooserDialog::State::loading);
        QTRY_COMPARE(chooser->state(), VehicleChooserDialog::State::failed);
        QVERIFY(chooser->retryButton()->isVisible());
        configStatus = 200;
        QTest::qWait(DialogLayer::kTransitionMs + 50);
        clickOn(chooser->retryButton());
        QTRY_COMPARE(chooser->state(), VehicleChooserDialog::State::list);
        QCOMPARE(chooser->shownList().size(), 3);
        QTest::keyClick(app->overlays()->dialogs().first(), Qt::Key_Escape);
        QTRY_VERIFY(result.has_value());
        QVERIFY(!result->has_value());
    }

    // A stored list stays when neither the server nor the local file has one.
    void storedListStaysWhenNothingElseComes() {
        configStatus = 500;
        config()->updateLicenseTypeList({vehicle(2, "货车")});
        VehicleChooserDialog* chooser = open();
        QTRY_COMPARE(configRequests(), 1);
        QTest::qWait(200);
        QCOMPARE(chooser->state(), VehicleChooserDialog::State::list);
        QCOMPARE(chooser->shownList().size(), 1);
    }

    // Closed before the server is asked: no request goes out.
    void closedQuicklyAsksNothing() {
        VehicleChooserDialog* chooser = open();
        QVERIFY(chooser);
        closeDialog(chooser);
        QTRY_VERIFY(result.has_value());
        QTest::qWait(VehicleChooserDialog::kServerDelayMs + 200);
        QCOMPARE(configRequests(), 0);
    }

    void uyghurNames() {
        config()->updateLan(QStringLiteral("UG"));
        VehicleChooserDialog* chooser = open();
        QTRY_COMPARE(chooser->shownList().size(), 3);
        QCOMPARE(chooser->cardName(kCarCard), QStringLiteral("پىكاپ"));
        QVERIFY(chooser->isCardRightToLeft(kCarCard));
        QCOMPARE(chooser->cardName(kCoachCard), QString()); // no Uyghur name: an empty line
        config()->updateLan(QStringLiteral("CN"));
    }
};

QTEST_MAIN(VehicleChooserTest)
#include "vehicle_chooser_test.moc"
