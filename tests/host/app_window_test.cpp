// The main window opens where the learner left it: size, position and maximised state survive a
// restart through the preferences; the first start opens at 1280 x 720, or within a smaller screen; the
// title is the application's name in the language in force.
#include "app_window.h"
#include "test_env.h"

#include "generated/intl/catalogue.h"
#include "utils/prefs.h"

#include <QScreen>

#include <QTest>

namespace {
const QPoint kOrigin(10, 10);
const QSize kSize(1280, 720);
} // namespace

class AppWindowTest : public QObject {
    Q_OBJECT
private:
    // Opens a window the way the host does and shows it.
    static std::unique_ptr<AppWindow> openWindow() {
        auto window = std::make_unique<AppWindow>();
        if (!window->open(QStringLiteral("drovana"), kOrigin, kSize))
            return nullptr;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

private slots:
    void initTestCase() { TestEnv::isolate(); }
    void init() { Prefs::store().clear(); }

    // The designed size where the screen has room for it (the test screen may be smaller).
    static QRect firstPlace() {
        return AppWindow::firstGeometry(kOrigin, kSize,
                                        QGuiApplication::primaryScreen()->availableGeometry());
    }

    void firstStartOpensAtTheDesignedSize() {
        auto window = openWindow();
        QVERIFY(window);
        QCOMPARE(window->size(), firstPlace().size());
        QCOMPARE(window->pos(), firstPlace().topLeft());
    }

    void firstPlaceFitsTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        // Room enough: as asked.
        QTest::newRow("1920x1040") << QRect(0, 0, 1920, 1040) << QRect(kOrigin, kSize);
        QTest::newRow("2560x1400") << QRect(0, 0, 2560, 1400) << QRect(kOrigin, kSize);
        // An 800 x 600 screen (a task bar of 40): the whole free area less the frame, at its corner.
        QTest::newRow("800x560") << QRect(0, 0, 800, 560) << QRect(0, 0, 784, 512);
        // A 1366 x 768 screen to the right of another: moved onto it, as tall as it has room for.
        QTest::newRow("second screen") << QRect(1920, 0, 1366, 728) << QRect(1920, 0, 1280, 680);
        // Unknown: as asked.
        QTest::newRow("no screen") << QRect() << QRect(kOrigin, kSize);
    }
    void firstPlaceFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(AppWindow::firstGeometry(kOrigin, kSize, available), expected);
    }

    // The title follows the language, at once.
    void titleIsTheNameInTheLanguageInForce() {
        auto window = openWindow();
        QVERIFY(window);
        catalogue::use(QStringLiteral("zh_UG"));
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("تىڭخې ماشىنا ئۆگىنىش"));
        catalogue::use(QString());
        QTRY_COMPARE(window->windowTitle(), QStringLiteral("汀禾学车"));
    }

    void reopensWithTheSizeAndPlaceItWasLeftAt() {
        {
            auto window = openWindow();
            QVERIFY(window);
            window->resize(700, 500);
            window->move(40, 30);
            QTRY_COMPARE(window->pos(), QPoint(40, 30));
            QVERIFY(window->close());
        }
        auto again = openWindow();
        QVERIFY(again);
        QCOMPARE(again->size(), QSize(700, 500));
        QCOMPARE(again->pos(), QPoint(40, 30));
    }

    void reopensMaximisedAndRemembersTheNormalSize() {
        {
            auto window = openWindow();
            QVERIFY(window);
            window->resize(700, 500);
            window->showMaximized();
            QTRY_VERIFY(window->isMaximized());
            QVERIFY(window->close());
        }
        auto again = openWindow();
        QVERIFY(again);
        QTRY_VERIFY(again->isMaximized());
        again->showNormal();
        QTRY_COMPARE(again->size(), QSize(700, 500));
    }

    void unreadableGeometryOpensAtTheDesignedSize() {
        Prefs::store().setValue(QLatin1String(AppWindow::kGeometryKey), QByteArray("not a geometry"));
        auto window = openWindow();
        QVERIFY(window);
        QCOMPARE(window->size(), firstPlace().size());
    }
};

QTEST_MAIN(AppWindowTest)
#include "app_window_test.moc"
