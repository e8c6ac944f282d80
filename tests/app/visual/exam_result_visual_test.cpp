// Pictures of the mock exam's result page in an app window at 1280 x 720 and 1920 x 1080
// (build/screenshots/result_*.png): while it computes, passed without and with wrong questions, failed,
// and in Uyghur.
#include "page_test_base.h"
#include "screenshots.h"
#include "test_env.h"

#include "app.h"
#include "exam/exam_result_page.h"
#include "provider/config_provider.h"
#include "routes.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>

namespace {

// A subject-1 car paper of `count` single-choice questions, the first `right` answered right; the
// wrong ones are the exam's wrong ids.
ExamOutcome paper(int count, int right, int costSeconds) {
    ExamOutcome o;
    o.subject = SubjectType{"1", QStringLiteral("科目一")};
    o.vehicle.id = 1;
    o.vehicle.type = QStringLiteral("xiaoche");
    o.vehicle.name = QStringLiteral("小车");
    o.vehicle.ugName = QStringLiteral("پىكاپ");
    for (int i = 0; i < count; ++i) {
        QuestionModel q;
        q.id = i + 1;
        q.type = QStringLiteral("1");
        q.right = QStringLiteral("A");
        q.userAnswer = {i < right ? QStringLiteral("A") : QStringLiteral("B")};
        q.isSubmitted = true;
        o.questions << q;
        if (i >= right)
            o.wrongIds << i + 1;
    }
    ExamSettingModel exam;
    exam.examMinutes = 45;
    exam.singleChoicePoints = 1;
    o.setting = paperSetting(exam, o.questions);
    o.costSeconds = costSeconds;
    return o;
}

} // namespace

class ExamResultVisualTest : public PageTest {
    Q_OBJECT
    QPointer<ExamResultPage> page;
    QString suffix;

    void open(QSize size, ExamOutcome outcome, const QString& language = QStringLiteral("CN")) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        app->configProvider()->updateLan(language);
        outcome.subject = getSubjectTypeList().first(); // named in the interface language
        suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        auto* exam = new QWidget;
        app->navigator()->push(exam);
        routes::replaceWithExamResult(exam, std::move(outcome));
        page = qobject_cast<ExamResultPage*>(app->navigator()->currentPage());
        QVERIFY(page);
    }

    void shot(const QString& name) {
        const QString path = saveScreenshot(window.get(), QStringLiteral("result_") + name + suffix);
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    void scored() {
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && !page->isComputing(), 5000);
        QTest::qWait(50);
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
    }

private slots:
    void pages_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }

    void pages() {
        QFETCH(QSize, size);
        open(size, paper(100, 100, 1530));
        scored();
        shot(QStringLiteral("02_passed_no_wrong"));

        open(size, paper(100, 93, 45 * 60));
        scored();
        shot(QStringLiteral("03_passed_with_wrong"));

        open(size, paper(100, 72, 1190));
        scored();
        shot(QStringLiteral("04_failed_with_wrong"));

        Prefs::store().setValue("language", "UG");
        open(size, paper(100, 72, 1190), QStringLiteral("UG"));
        scored();
        shot(QStringLiteral("05_uyghur_failed"));
        Prefs::store().clear();
    }

    // The first frame comes well within the time the page computes; on a machine too busy for that
    // there is nothing to take.
    void computing_data() { pages_data(); }
    void computing() {
        QFETCH(QSize, size);
        open(size, paper(100, 85, 2000));
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() || !page->isComputing(), 5000);
        QCoreApplication::processEvents();
        if (!page->isComputing())
            QSKIP("scored before the first frame");
        shot(QStringLiteral("01_computing"));
    }
};

QTEST_MAIN(ExamResultVisualTest)
#include "exam_result_visual_test.moc"
