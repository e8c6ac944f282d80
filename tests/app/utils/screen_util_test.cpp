// Scaling against a real root widget resized like the window.
#include "page_test_base.h"

#include "utils/screen_util.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// The list is built on first use and lives until the process ends, so lines from one test would
// still be there in the next; initPage empties it.
QStringList& consoleLines() {
    static QStringList lines;
    return lines;
}

// Qt takes a plain function as message handler, with no object to carry state, so the text goes
// into the shared list. Severity and context are dropped, and nothing is passed on to the normal
// output.
void captureConsole(QtMsgType, const QMessageLogContext&, const QString& message) {
    consoleLines() << message;
}

} // namespace

class ScreenUtilTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<QWidget> _root;

    // A failed compare returns from this helper only; the calling test goes on with its next line.
    void useWindow(int w, int h) {
        _root->resize(w, h);
        QCOMPARE(_root->size(), QSize(w, h));
    }

    // A root widget of its own stands for the window (the scale state itself was reset by the base).
    void initPage() override {
        qInstallMessageHandler(captureConsole);
        _root = std::make_unique<QWidget>();
        ScreenUtil::setRootWidget(_root.get());
        // Cleared last, so that whatever the set-up above logged is not counted by the tests that
        // compare the number of lines.
        consoleLines().clear();
    }
    void cleanupPage() override {
        qInstallMessageHandler(nullptr);
        _root.reset();
    }

private slots:
    void windowFactor_data() {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<double>("rate");
        QTest::newRow("1280x720") << 1280 << 720 << 720.0 / 1080.0;
        QTest::newRow("1920x1080") << 1920 << 1080 << 1.0;
        QTest::newRow("portrait uses the shorter side") << 1080 << 1920 << 1.0;
        // 400 / 1080 is about 0.37, so the 0.5 comes from the lower bound; 2160 / 1080 in the next
        // row is exactly 2.0.
        QTest::newRow("400 high hits the floor") << 1280 << 400 << 0.5;
        QTest::newRow("4K hits the ceiling") << 3840 << 2160 << 2.0;
        // A size of 0 would otherwise end at the floor of 0.5, so this row pins the empty window
        // as a case of its own.
        QTest::newRow("empty window counts as 1") << 0 << 0 << 1.0;
    }
    void windowFactor() {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(double, rate);
        useWindow(w, h);
        QCOMPARE(ScreenUtil::getInstance().rate, rate);
        // Holds only while the page factor is 1, because scaleSize multiplies by both.
        QCOMPARE(scaleSize(100), 100 * rate);
    }

    void pageFactorIsClamped_data() {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("applied");
        QTest::newRow("5 -> 3") << 5.0 << 3.0;
        QTest::newRow("0.1 -> 0.3") << 0.1 << 0.3;
        QTest::newRow("0.8 kept") << 0.8 << 0.8;
    }
    void pageFactorIsClamped() {
        QFETCH(double, requested);
        QFETCH(double, applied);
        setGlobalScale(requested);
        QCOMPARE(globalScale(), applied);
    }

    void homePageFactorIn720pWindow() {
        useWindow(1280, 720);
        setGlobalScale(0.8);
        // 100 * 720 / 1080 * 0.8 = 53.333.
        QVERIFY(qAbs(scaleSize(100) - 53.333) < 0.001);
    }

    void fontSizeUndoesSystemTextScaling() {
        useWindow(1920, 1080);
        ScreenUtil::setTextScaleFactorForTest(1.5);
        QVERIFY(qAbs(scaleFontSize(20) - 13.333) < 0.001);
        QCOMPARE(scaleSize(20), 20.0); // sizes other than fonts ignore text scaling
    }

    void practicePageKeepsItsSizeWhenMaximised() {
        useWindow(1280, 720);
        // Dividing by the window factor cancels it: 2 / 0.6667 = 3.0, just at the upper limit, and
        // 10 * 0.6667 * 3 = 20.
        setGlobalScale(2 / ScreenUtil::getInstance().rate);
        QVERIFY(qAbs(globalScale() - 3.0) < 1e-9);
        QVERIFY(qAbs(scaleSize(10) - 20) < 1e-9);
        useWindow(1920, 1080);
        resetInstance();
        // The factor has to be worked out anew for the larger window: the old 3.0 would give 10 *
        // 1 * 3 = 30, while 2 / 1 keeps the 20.
        setGlobalScale(2 / ScreenUtil::getInstance().rate);
        QCOMPARE(globalScale(), 2.0);
        QCOMPARE(scaleSize(10), 20.0);
    }

    void rebuildsOnlyWhenTheWindowChanges() {
        useWindow(1280, 720);
        scaleSize(1);
        scaleSize(2);
        // Two calls, one line: the second call finds the window unchanged and uses the cached
        // instance.
        QCOMPARE(consoleLines(),
                 QStringList{QStringLiteral("【ScreenUtil】重建实例: width=1280.0, height=720.0, "
                                            "rate=0.6666666666666666, textScaleFactor=1.0")});
        useWindow(1920, 1080);
        scaleFontSize(1);
        QCOMPARE(consoleLines().size(), 2);
        QCOMPARE(consoleLines().last(), QStringLiteral("【ScreenUtil】重建实例: width=1920.0, height=1080.0, "
                                                       "rate=1.0, textScaleFactor=1.0"));
        // The reset logs a line itself, the third. The next scaleSize then builds again although
        // the window kept its size, which makes four.
        resetInstance();
        QCOMPARE(consoleLines().last(), QStringLiteral("【ScreenUtil】强制重置缓存，当前 _lastRate=1.0"));
        scaleSize(1);
        QCOMPARE(consoleLines().size(), 4);
    }

    void withoutRootWidgetUsesPrimaryScreen() {
        _root.reset(); // the QPointer forgets it
        const QSize screen = QGuiApplication::primaryScreen()->size();
        const ScreenUtil& util = ScreenUtil::getInstance();
        QCOMPARE(util.width, double(screen.width()));
        QCOMPARE(util.height, double(screen.height()));
    }
};

QTEST_MAIN(ScreenUtilTest)
#include "screen_util_test.moc"
