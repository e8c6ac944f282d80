// Pictures of the practice page in an app window at 1280 x 720 and 1920 x 1080
// (build/screenshots/practice_*.png): a fresh question, a right and a wrong answer (with the skill
// dialog), a multiple choice half chosen, a picture question and its enlarged picture, the answer card,
// the settings, the wrong-question dialog, and the page in Uyghur.
#include "http_fixture.h"
#include "page_test_base.h"
#include "recording_audio_player.h"
#include "screenshots.h"
#include "test_env.h"
#include "vehicles.h"

#include "app.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_page.h"
#include "provider/config_provider.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/tap_button.h"
#include "question_views/wrong_question_dialog.h"
#include "question_views/zoomable_image.h"
#include "services/media_url.h"
#include "services/net.h"
#include "utils/async.h"
#include "utils/fonts.h"
#include "utils/logger_util.h"
#include "utils/prefs.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

namespace {

// A warning sign of our own: a yellow triangle with a black border and an exclamation mark.
QByteArray warningSignPng() {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(QColor(0xEC, 0xEF, 0xF1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    triangle.moveTo(200, 30);
    triangle.lineTo(350, 270);
    triangle.lineTo(50, 270);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(0xFF, 0xC1, 0x07));
    p.setPen(QPen(Qt::black, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(triangle);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(188, 100, 24, 105), 10, 10);
    p.drawEllipse(QPointF(200, 235), 15, 15);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QuestionModel chinese(int id, const QString& type, const QString& right, const QString& stem,
                      const QStringList& options, const QString& explain) {
    QuestionModel q;
    q.id = id;
    q.type = type;
    q.right = right;
    q.question = stem;
    if (options.size() > 0)
        q.a = options[0];
    if (options.size() > 1)
        q.b = options[1];
    if (options.size() > 2)
        q.c = options[2];
    if (options.size() > 3)
        q.d = options[3];
    q.explain = explain;
    return q;
}

QuestionList chineseSession(const QString& base) {
    QuestionList list;
    list << chinese(
        201, "1", "D", QStringLiteral("夜间会车时，应当在距对向来车多少米以外改用近光灯？"),
        {QStringLiteral("30米"), QStringLiteral("50米"), QStringLiteral("100米"), QStringLiteral("150米")},
        QStringLiteral("技巧：题中有“会车”。150米以外改用近光灯，选D。"));
    list << chinese(202, "2", "B", QStringLiteral("驾驶人在驾驶证被暂扣期间可以驾驶机动车。"), {},
                    QStringLiteral("题中有“暂扣期间”。暂扣期间不得驾驶，×。"));
    list << chinese(203, "3", "A|C|D", QStringLiteral("在高速公路上发生故障时，以下做法正确的是什么？"),
                    {QStringLiteral("开启危险报警闪光灯"), QStringLiteral("车上人员留在车内等待救援"),
                     QStringLiteral("在来车方向150米以外设置警告标志"), QStringLiteral("迅速报警")},
                    QStringLiteral("题中有“故障”。开灯、设标志、人员转移并报警。"));
    QuestionModel picture =
        chinese(204, "1", "A", QStringLiteral("这个标志是何含义？"),
                {QStringLiteral("注意危险"), QStringLiteral("事故易发路段"), QStringLiteral("减速慢行"),
                 QStringLiteral("注意落石")},
                QStringLiteral("题中有“标志”。黄底黑边的三角形里一个感叹号，是注意危险。"));
    picture.image = base + QStringLiteral("uploads/signs/danger.png");
    list << picture;
    for (int i = 205; i < 305; ++i)
        list << chinese(i, "1", "A",
                        QStringLiteral("第%1题：驾驶机动车在道路上行驶，应当怎样做？").arg(i - 200),
                        {QStringLiteral("靠右行驶"), QStringLiteral("靠左行驶"), QStringLiteral("居中行驶"),
                         QStringLiteral("随意行驶")},
                        QStringLiteral("题中有“道路”。靠右行驶。"));
    return list;
}

QuestionList uyghurSession() {
    QuestionModel q;
    q.id = 401;
    q.type = QStringLiteral("1");
    q.lang = QStringLiteral("ug");
    q.question = QStringLiteral(
        "كېچىدە قارشى تەرەپتىن كەلگەن ماشىنا بىلەن ئۇچراشقاندا، قانچە مېتىر يىراقلىقتا يېقىن چىراغقا "
        "ئالماشتۇرۇش كېرەك؟");
    q.a = QStringLiteral("30 مېتىر");
    q.b = QStringLiteral("50 مېتىر");
    q.c = QStringLiteral("100 مېتىر");
    q.d = QStringLiteral("150 مېتىر");
    q.right = QStringLiteral("D");
    q.explain = QStringLiteral("150 مېتىردىن يىراقتا يېقىن چىراغقا ئالماشتۇرۇلىدۇ، D.");
    QuestionModel second = q;
    second.id = 402;
    return {q, second};
}

} // namespace

class PracticeVisualTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    QPointer<PracticePage> page;
    QString suffix;

    void openWindow(QSize size) {
        openApp();
        window->resize(size);
        app->resize(size);
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
    }

    void openPage(QuestionList list, StudySession session = StudySession::sequential) {
        page = new PracticePage(app->studyLists(), session, SubjectType{"1", QStringLiteral("科目一")},
                                smallCar(), std::make_shared<QuestionList>(std::move(list)),
                                new RecordingAudioPlayer);
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && page->body()->isVisible(), 5000);
        QTest::qWait(PracticePage::kWatchDelayMs + 50);
    }

    void waitForNoDialog() { QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty()); }

    void shot(const QString& name) {
        QTest::qWait(DialogLayer::kTransitionMs + 150); // transitions settle, pictures arrive
        const QString path = saveScreenshot(window.get(), QStringLiteral("practice_") + name + suffix);
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        installFontSubstitutions();
        QDir(mediaCacheFolder()).removeRecursively();
        server = std::make_unique<HttpFixture>();
        const QByteArray sign = warningSignPng();
        server->on("/uploads/signs/danger.png", [sign](const RecordedRequest&) {
            FixtureReply reply;
            reply.body = sign;
            reply.contentType = "image/png";
            return reply;
        });
        server->on("/api/index/flutterQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"list":[],"total":0})");
        });
        useServer(server->baseUrl());
        useToken(QStringLiteral("tok"));
    }

private slots:
    void chinesePage_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1280x720") << QSize(1280, 720);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void chinesePage() {
        QFETCH(QSize, size);
        openWindow(size);
        openPage(chineseSession(server->baseUrl()));
        PracticeController* controller = page->controller();
        controller->setAutoNext(false);
        shot(QStringLiteral("01_fresh"));

        clickOn(page->body()->optionButton("D"));
        shot(QStringLiteral("02_right"));

        press(Qt::Key_Right);
        QTRY_COMPARE(page->body()->content().number, 2);
        clickOn(page->body()->optionButton("A"));
        QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
        shot(QStringLiteral("03_wrong_skill_dialog"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        press(Qt::Key_Right);
        QTRY_COMPARE(page->body()->content().number, 3);
        clickOn(page->body()->optionButton("A"));
        clickOn(page->body()->optionButton("C"));
        shot(QStringLiteral("04_multiple_mid_selection"));

        press(Qt::Key_Right);
        QTRY_COMPARE(page->body()->content().number, 4);
        QTRY_VERIFY(page->body()->picture());
        QTRY_COMPARE_WITH_TIMEOUT(page->body()->picture()->image()->state(), QuestionImage::State::loaded,
                                  5000);
        shot(QStringLiteral("05_picture"));
        clickOn(page->body()->picture());
        QTRY_VERIFY(app->findChild<ImageZoomView*>());
        shot(QStringLiteral("06_picture_zoom"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        clickOn(page->bottomBar()->toolButton(PracticeBottomBar::Tool::answerCard));
        QTRY_VERIFY(app->findChild<QWidget*>("answerCard"));
        shot(QStringLiteral("07_answer_card"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        clickOn(page->bottomBar()->toolButton(PracticeBottomBar::Tool::settings));
        QTRY_VERIFY(app->findChild<QWidget*>("practiceSettings"));
        clickOn(app->findChild<QWidget*>("practiceSettings")->findChild<QWidget*>("fontSize24"));
        shot(QStringLiteral("08_settings"));
        press(Qt::Key_Escape);
        waitForNoDialog();

        // The wrong-question dialog (the mock exam's) over the page, for the wrong answer above.
        runDetached(showWrongQuestionDialog(page, controller->questions()->at(1)));
        QTRY_VERIFY(app->findChild<QWidget*>("wrongQuestionDialog"));
        shot(QStringLiteral("09_wrong_question_dialog"));
        app->overlays()->closeAllDialogs();
        waitForNoDialog();
    }

    void uyghurPage_data() { chinesePage_data(); }
    void uyghurPage() {
        QFETCH(QSize, size);
        Prefs::store().setValue("language", "UG");
        openWindow(size);
        app->configProvider()->updateLan(QStringLiteral("UG"));
        openPage(uyghurSession());
        page->controller()->setAutoNext(false);
        clickOn(page->body()->optionButton("C"));
        QTRY_VERIFY(app->findChild<QWidget*>("skillTipDialog"));
        press(Qt::Key_Escape);
        waitForNoDialog();
        shot(QStringLiteral("10_uyghur"));
        app->configProvider()->updateLan(QStringLiteral("CN"));
    }
};

QTEST_MAIN(PracticeVisualTest)
#include "practice_visual_test.moc"
