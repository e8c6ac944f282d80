// The shell's shared pieces: page routing, dialogs and their barrier, the focus frame, small helpers,
// and the global error handler.
#include "coro_wait.h"
#include "page_test_base.h"
#include "test_env.h"

#include "app.h"
#include "utils/async.h"
#include "utils/common_util.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/focus_frame.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QCoroTimer>

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

// Drives the shell's widgets and helpers in one process under a real DrovanaApplication, and reads
// results back from the widgets, the preferences and the log file. initSuite prepares the logger
// before the cases, and the last case depends on that when it opens the log. Cases that await a
// coroutine start it detached, hand it pointers to their own locals, act on the widget, then spin
// the event loop until a flag is set. The preference store, the logger and the global error
// handler are process-wide, so what one case leaves there is visible to the next.
class ShellWidgetsTest : public PageTest {
    Q_OBJECT
    void initSuite() override {
        // The path is set before init() runs, so the logger starts out with the temporary root.
        // globalErrorsAreLoggedAtOnce later reads the file that the same instance names.
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        runTask(LoggerUtil::instance().init());
    }

private slots:
    void durations_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("9 s") << qint64(9000) << "00:09";
        QTest::newRow("65 s") << qint64(65000) << "01:05";
        // 3725 s is 62 min 5 s, and the expected text is 02:05: whole hours are dropped and the
        // minutes start again from 0.
        QTest::newRow("1 h 2 min 5 s") << qint64((3600 + 125) * 1000) << "02:05";
        // A negative duration shows as zero, without a sign.
        QTest::newRow("-1 s") << qint64(-1000) << "00:00";
        QTest::newRow("45 min") << qint64(45 * 60 * 1000) << "45:00";
    }

    void durations() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(formatDuration(std::chrono::milliseconds(ms)), text);
    }

    void cachedLanguage() {
        // An emptied store makes the next line test the fallback "CN", not a language stored
        // earlier.
        Prefs::store().clear();
        QCOMPARE(storedLanguage(), QStringLiteral("CN"));
        storeLanguage(QStringLiteral("UG"));
        QCOMPARE(storedLanguage(), QStringLiteral("UG"));
    }

    void pushPageCompletesWithPopValue() {
        Navigator nav;
        nav.resize(400, 300);
        nav.show();
        nav.push(new QLabel(QStringLiteral("home")));
        auto* page = new QLabel(QStringLiteral("second"));
        QVariant result;
        bool done = false;
        // The lambda takes pointers as parameters instead of capturing. Parameters are copied into
        // the coroutine's frame, while captures would live in the lambda object, which is gone at
        // the end of this statement although the coroutine is still suspended.
        runDetached([](Navigator* n, QWidget* p, QVariant* out, bool* finished) -> QCoro::Task<void> {
            *out = co_await pushPage(n, p);
            *finished = true;
        }(&nav, page, &result, &done));
        // Checked without waiting, so the detached coroutine must run up to its first suspension,
        // with the page already pushed, before runDetached returns.
        QCOMPARE(nav.depth(), 2);
        QCOMPARE(nav.currentPage(), page);
        // Only the page is passed: the static popPage has to find its navigator from it. The 42
        // travels through the awaiting pushPage into result.
        QVERIFY(Navigator::popPage(page, 42));
        QTRY_VERIFY(done);
        QCOMPARE(result.toInt(), 42);
        QCOMPARE(nav.depth(), 1);
        QVERIFY(!nav.pop()); // the last page stays
    }

    void replacedPagesAreDisposed() {
        Navigator nav;
        // A QPointer turns null when its widget is destroyed. The check polls, since the deletion
        // may be left to the event loop.
        QPointer<QWidget> first = new QLabel;
        nav.push(first);
        nav.replace(new QLabel);
        QTRY_VERIFY(!first);
        QPointer<QWidget> a = nav.currentPage();
        nav.push(new QLabel);
        // Two pages are on the stack here. Both must go, including the covered one at the bottom,
        // which a watches.
        nav.pushAndRemoveAll(new QLabel);
        QCOMPARE(nav.depth(), 1);
        QTRY_VERIFY(!a);
    }

    // Back from a page, the keyboard carries on from the control that opened it, unless that control
    // has gone out of reach meanwhile.
    void uncoveredPageGetsItsFocusBack() {
        Navigator nav;
        nav.resize(400, 300);
        auto* home = new QWidget;
        auto* first = new QPushButton(QStringLiteral("first"), home);
        auto* second = new QPushButton(QStringLiteral("second"), home);
        nav.push(home);
        nav.show();
        QApplication::setActiveWindow(&nav);
        QVERIFY(QTest::qWaitForWindowActive(&nav));
        // The first pass leaves the opener visible and expects focus back on it. The second hides
        // it while covered; focus must then reach neither the hidden button nor its neighbour.
        for (const bool hiddenMeanwhile : {false, true}) {
            second->setVisible(true);
            second->setFocus();
            QTRY_VERIFY(second->hasFocus());
            auto* page = new QPushButton(QStringLiteral("page"));
            nav.push(page);
            page->setFocus();
            QTRY_VERIFY(page->hasFocus());
            second->setVisible(!hiddenMeanwhile);
            QVERIFY(nav.pop());
            if (hiddenMeanwhile) {
                QVERIFY(!second->hasFocus());
                QVERIFY(!first->hasFocus());
            } else {
                QTRY_VERIFY(second->hasFocus());
            }
        }
    }

    void dialogBarrierRules() {
        QWidget surface;
        surface.resize(800, 600);
        OverlayHost host(&surface);
        surface.show();
        for (bool dismissible : {true, false}) {
            // Starts as a valid value, so that an invalid result after dismissal proves that
            // showDialog delivered one.
            QVariant result = QStringLiteral("pending");
            bool done = false;
            runDetached([](OverlayHost* h, bool d, QVariant* out, bool* finished) -> QCoro::Task<void> {
                auto* content = new QPushButton(QStringLiteral("确定"));
                // Kept small against the 800 x 600 surface, so that the click at (10, 10) lands on
                // the barrier and not on the content.
                content->setFixedSize(200, 100);
                QObject::connect(content, &QPushButton::clicked, content,
                                 [content] { closeDialog(content, 7); });
                *out = co_await h->showDialog(content, d, QColor(0, 0, 0, 138));
                *finished = true;
            }(&host, dismissible, &result, &done));
            QCOMPARE(host.dialogs().size(), 1);
            DialogLayer* layer = host.dialogs().first();
            QTest::qWait(DialogLayer::kTransitionMs + 50);
            QTest::mouseClick(layer, Qt::LeftButton, {}, QPoint(10, 10)); // on the barrier
            if (dismissible) {
                QTRY_VERIFY(done);
                QVERIFY(!result.isValid());
            } else {
                // That nothing happens cannot be polled for. The wait covers a whole transition,
                // so a wrongly started close would have had time to finish.
                QTest::qWait(DialogLayer::kTransitionMs + 50);
                QVERIFY(!done);
                QTest::mouseClick(layer->content(), Qt::LeftButton);
                QTRY_VERIFY(done);
                QCOMPARE(result.toInt(), 7);
            }
        }
    }

    void tvWidgetFocusFrame() {
        QWidget parent;
        int clicks = 0;
        QList<bool> focusChanges;
        auto* tv = new FocusFrame(
            new QLabel(QStringLiteral("去考试")), [&] { ++clicks; }, true, &parent);
        tv->setOnFocusChange([&](FocusFrame*, bool has) { focusChanges << has; });
        auto* still = new FocusFrame(
            new QLabel(QStringLiteral("x")), [&] { ++clicks; }, false, &parent);
        auto* other = new QPushButton(&parent);
        parent.show();
        QVERIFY(QTest::qWaitForWindowActive(&parent));
        tv->setFocus();
        QTRY_VERIFY(tv->hasFocus());
        QCOMPARE(tv->currentDecoration(), FocusFrame::defaultFocusedDecoration());
        // Centre and enter are consumed and click once each, which makes 2. Down is reported as
        // unhandled and does not click.
        QVERIFY(tv->handleRemoteKey(FocusFrame::centre));
        QVERIFY(tv->handleRemoteKey(FocusFrame::enter));
        QVERIFY(!tv->handleRemoteKey(FocusFrame::down));
        QCOMPARE(clicks, 2);
        other->setFocus();
        QTRY_COMPARE(tv->currentDecoration(), FocusFrame::defaultNormalDecoration());
        // Exactly one gain and one loss, in that order; a repeated notification would lengthen the
        // list.
        QCOMPARE(focusChanges, (QList<bool>{true, false}));
        // Not focusable: keyboard focus never lands on it, its frame never changes; a tap still clicks.
        QCOMPARE(still->focusPolicy(), Qt::NoFocus);
        still->setFocus();
        QCOMPARE(still->currentDecoration(), FocusFrame::defaultNormalDecoration());
        QTest::mouseClick(still, Qt::LeftButton);
        QCOMPARE(clicks, 3);
    }

    void globalErrorsAreLoggedAtOnce() {
        installGlobalErrorHandler();
        runDetached([]() -> QCoro::Task<void> {
            // The pause makes the task throw after it was resumed by the event loop, when no
            // caller is left on the stack to catch the exception.
            co_await QCoro::sleepFor(1ms);
            throw std::runtime_error("detached task failed on purpose");
        }());
        QObject target;
        QTimer::singleShot(0, &target, [] { throw std::runtime_error("event handler failed on purpose"); });
        // Both failures happen within this wait. The text is then read once, without polling, so a
        // handler that buffered its entries for longer would fail the case.
        QTest::qWait(50);
        QFile log(LoggerUtil::instance().logFilePath(QDate::currentDate()));
        QTRY_VERIFY(log.exists());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        QVERIFY(text.contains(QStringLiteral("全局错误")));
        QVERIFY(text.contains(QStringLiteral("detached task failed on purpose")));
        QVERIFY(text.contains(QStringLiteral("event handler failed on purpose")));
    }
};

int main(int argc, char** argv) {
    DrovanaApplication app(argc, argv); // its notify() is what catches event-handler exceptions
    ShellWidgetsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "shell_widgets_test.moc"
