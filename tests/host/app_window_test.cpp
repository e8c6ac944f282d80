// The main window opens where the learner left it: size, position and maximised state survive a
// restart through the preferences; the first start opens at 1280 x 720.
#include "app_window.h"
#include "test_env.h"

#include "utils/prefs.h"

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

    void firstStartOpensAtTheDesignedSize() {
        auto window = openWindow();
        QVERIFY(window);
        QCOMPARE(window->size(), kSize);
        QCOMPARE(window->pos(), kOrigin);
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
        QCOMPARE(window->size(), kSize);
    }
};

QTEST_MAIN(AppWindowTest)
#include "app_window_test.moc"
