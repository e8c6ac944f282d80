// Pictures of the question views as the practice screen shows them in a 1280 x 720 window
// (build/screenshots/question_views_*.png): the body fresh, judged right and wrong, a multiple choice
// half chosen and judged, a picture question and its enlarged picture, the key-word marker, both
// dialogs, and the Uyghur interface read from the right.
#include "http_fixture.h"
#include "page_test_base.h"
#include "screenshots.h"
#include "test_env.h"
#include "view_stage.h"

#include "generated/intl/l10n.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/skill_tip_dialog.h"
#include "question_views/tap_button.h"
#include "question_views/wrong_question_dialog.h"
#include "question_views/zoomable_image.h"
#include "services/media_url.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

using namespace view_stage;

namespace {

// A warning sign of our own: a yellow triangle with a black border and an exclamation mark.
QByteArray warningSignPng() {
    QImage image(400, 300, QImage::Format_ARGB32);
    image.fill(QColor(0xEC, 0xEF, 0xF1));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath triangle;
    // The corners leave at least 30 pixels to the image edge, so the border, which reaches 8
    // pixels outwards from the path, is not cut off.
    triangle.moveTo(200, 30);
    triangle.lineTo(350, 270);
    triangle.lineTo(50, 270);
    triangle.closeSubpath();
    p.fillPath(triangle, QColor(0xFF, 0xC1, 0x07));
    p.setPen(QPen(Qt::black, 16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(triangle);
    // Without this the 16-pixel pen would also outline the bar and the dot and make them run
    // together: the bar ends at y = 205 and the dot starts at 220.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(188, 100, 24, 105), 10, 10);
    p.drawEllipse(QPointF(200, 235), 15, 15);
    // Painting has to be finished before the image is read for saving.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file suffix to derive it from.
    image.save(&buffer, "PNG");
    return bytes;
}

QuestionModel single() {
    QuestionModel q;
    q.id = 101;
    q.type = QStringLiteral("1");
    q.question = QStringLiteral("夜间会车时，应当在距对向来车多少米以外改用近光灯？");
    q.a = QStringLiteral("30米");
    q.b = QStringLiteral("50米");
    q.c = QStringLiteral("100米");
    q.d = QStringLiteral("150米");
    q.right = QStringLiteral("D");
    q.explain = QStringLiteral("题中有“会车”。150米以外改用近光灯，D。");
    return q;
}

// The four option texts stay unset. The right answer is the letter B, which stands for "wrong" in
// this type.
QuestionModel trueFalse() {
    QuestionModel q;
    q.id = 102;
    q.type = QStringLiteral("2");
    q.question = QStringLiteral("驾驶人在驾驶证被暂扣期间可以驾驶机动车。");
    q.right = QStringLiteral("B");
    q.explain = QStringLiteral("题中有“暂扣期间”。暂扣期间不得驾驶，×。");
    return q;
}

// Three of the four options are right, so a test can leave some out and add a wrong one in the
// same answer.
QuestionModel multiple() {
    QuestionModel q;
    q.id = 103;
    q.type = QStringLiteral("3");
    q.question = QStringLiteral("在高速公路上发生故障时，以下做法正确的是什么？");
    q.a = QStringLiteral("开启危险报警闪光灯");
    q.b = QStringLiteral("车上人员留在车内等待救援");
    q.c = QStringLiteral("在来车方向150米以外设置警告标志");
    q.d = QStringLiteral("迅速报警");
    q.right = QStringLiteral("A|C|D");
    q.explain = QStringLiteral("题中有“故障”。开启危险报警闪光灯，设置警告标志，人员转移到安全地带并报警。");
    return q;
}

QuestionModel pictureQuestion(const QString& base) {
    QuestionModel q;
    q.id = 104;
    q.type = QStringLiteral("1");
    q.question = QStringLiteral("这个标志是何含义？");
    q.a = QStringLiteral("注意危险");
    q.b = QStringLiteral("事故易发路段");
    q.c = QStringLiteral("减速慢行");
    q.d = QStringLiteral("注意落石");
    q.right = QStringLiteral("A");
    // No slash is added here, so the base address must end with one for the path to match the one
    // the fixture server answers.
    q.image = base + QStringLiteral("uploads/signs/danger.png");
    q.explain = QStringLiteral("题中有“标志”。黄底黑边的三角形里一个感叹号，是注意危险。");
    return q;
}

QuestionModel uyghur() {
    QuestionModel q;
    q.id = 105;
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
    return q;
}

// The practice screen's frame: the header bar over a white card that holds the body.
struct PracticeFrame {
    // Built before the constructor body runs, so the window, its column and the global scale are
    // in place when the header and body are made.
    Stage stage;
    // Both views end up as children of the stage window through its layout, so they are deleted
    // with it and need no delete here.
    QuestionHeaderBar* header;
    QuestionBodyView* body;

    PracticeFrame() {
        stage.window.setAutoFillBackground(true);
        QPalette palette = stage.window.palette();
        // Only the local copy changes here; the window takes the colour when the palette is set
        // back, and paints it because its background is filled automatically.
        palette.setColor(QPalette::Window, theme::color::pageBackground);
        stage.window.setPalette(palette);
        header = new QuestionHeaderBar(S::current().info_loop_practice(), QStringLiteral("小车"));
        stage.column->addWidget(header);
        body = new QuestionBodyView;
        const int margin = theme::scaled(8);
        auto* card = new QVBoxLayout;
        card->setContentsMargins(margin, margin, margin, margin);
        card->addWidget(body);
        // The stretch of 1 gives the card all the height that the header leaves. Adding the layout
        // also makes the window the parent of the body.
        stage.column->addLayout(card, 1);
    }

    void shot(const QString& name) {
        // Runs the event loop for a moment so that pending layout and paint events are handled
        // before the window is captured.
        QTest::qWait(50);
        const QString path = saveScreenshot(&stage.window, QStringLiteral("question_views_") + name);
        // A missing file has size 0 and fails as well. Nothing is compared with a reference
        // picture, so the look has to be judged by eye. A failure here leaves only this helper:
        // the test is marked as failed but its later steps still run.
        QVERIFY2(QFileInfo(path).size() > 1000, qPrintable(path));
    }
};

} // namespace

// Each slot builds its own frame, while the fixture server is shared. Slots with a picture
// question take its address from the server, so initSuite has to run before them.
class QuestionViewsVisualTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;

    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        useAppFonts();
        // Empties the picture cache, so that a copy from an earlier run cannot stand in for the
        // download.
        QDir(mediaCacheFolder()).removeRecursively();
        server = std::make_unique<HttpFixture>();
        const QByteArray sign = warningSignPng();
        // The picture is captured by value because the handler answers requests after this
        // function has returned and its local variable is gone.
        server->on("/uploads/signs/danger.png", [sign](const RecordedRequest&) {
            FixtureReply reply;
            reply.body = sign;
            reply.contentType = "image/png";
            return reply;
        });
        useServer(server->baseUrl());
    }

private slots:
    // One frame goes through all the states, so every picture after the first also shows that
    // setContent replaces what the previous state left behind.
    void bodyStates() {
        PracticeFrame frame;
        frame.body->setContent({single(), 12});
        frame.stage.show();
        frame.shot(QStringLiteral("01_fresh"));

        QuestionBodyContent right{single(), 12, {QStringLiteral("D")}, false, true};
        frame.body->setContent(right);
        frame.shot(QStringLiteral("02_right"));

        // A is chosen while B is right, so the picture shows a wrong choice beside the right one.
        QuestionBodyContent wrong{trueFalse(), 13, {QStringLiteral("A")}, false, true};
        frame.body->setContent(wrong);
        frame.shot(QStringLiteral("03_wrong_true_false"));

        // Two of the three right options are chosen and nothing is judged yet; the two flags are
        // the reverse of those in the judged states.
        QuestionBodyContent midway{multiple(), 14, {QStringLiteral("A"), QStringLiteral("C")}, true, false};
        frame.body->setContent(midway);
        // Focus is set after the content, so that this picture also shows an option holding the
        // keyboard focus.
        frame.body->optionButton(QStringLiteral("C"))->setFocus();
        frame.shot(QStringLiteral("04_multiple_mid_selection"));

        // Against the right answer A, C and D this gives three outcomes in one picture: A is
        // right, B is wrong, and C and D are missed.
        QuestionBodyContent judged{multiple(), 14, {QStringLiteral("A"), QStringLiteral("B")}, false, true};
        frame.body->setContent(judged);
        frame.shot(QStringLiteral("05_multiple_judged_missed_and_wrong"));

        QuestionBodyContent marked{trueFalse(), 13};
        // The explanation quotes 暂扣期间, and the same words occur in the question, so there is
        // something to mark. The flag is set by name, which leaves the other fields at their
        // defaults.
        marked.keywordsMarked = true;
        frame.body->setContent(marked);
        frame.shot(QStringLiteral("06_keywords_marked"));

        // The largest font with a long question: the question column scrolls, the picture stays.
        QuestionModel longer = pictureQuestion(server->baseUrl());
        // Only the question text is replaced; the options and the picture address stay, so the
        // longer text alone adds to the height.
        longer.question =
            QStringLiteral("驾驶机动车在道路上行驶，遇到前方路口交通阻塞、行人正在通过人行横道、"
                           "校车停靠上下学生并开启危险报警闪光灯时，下列哪个标志提示应当注意危险？");
        frame.body->setContent({longer, 22, {}, true, false, 32});
        frame.shot(QStringLiteral("13_font_32_scrolls"));
    }

    void pictureAndZoom() {
        PracticeFrame frame;
        frame.body->setContent({pictureQuestion(server->baseUrl()), 21});
        frame.stage.show();
        // The picture arrives through the event loop, so this polls for the loaded state; a
        // picture taken at once could miss the sign.
        QTRY_COMPARE(frame.body->picture()->image()->state(), QuestionImage::State::loaded);
        frame.shot(QStringLiteral("07_picture_question"));

        frame.stage.clickOn(frame.body->picture());
        settleDialogs();
        // The click creates the zoom view and hands back no pointer, so it is looked up among the
        // children of the window.
        auto* zoom = frame.stage.window.findChild<ImageZoomView*>();
        QVERIFY(zoom);
        // The enlarged view has an image object with a state of its own, so the small picture
        // being loaded is not enough.
        QTRY_COMPARE(zoom->image()->state(), QuestionImage::State::loaded);
        frame.shot(QStringLiteral("08_zoom_overlay"));
        frame.stage.host->closeAllDialogs();
    }

    void dialogs() {
        PracticeFrame frame;
        QuestionModel q = single();
        q.userAnswer = {QStringLiteral("B")};
        // The body gets the same answer as the dialog, so the page behind and the dialog tell the
        // same story: B chosen, D right.
        frame.body->setContent({q, 12, q.userAnswer, false, true});
        frame.stage.show();

        // Started without waiting for its end, so the test can go on and take the picture while
        // the dialog is open.
        runDetached(showSkillTipDialog(&frame.stage.window, q, {}, {}));
        settleDialogs();
        frame.shot(QStringLiteral("09_skill_tip_dialog"));
        // Closed before the next dialog opens; otherwise the second picture could show both.
        frame.stage.host->closeAllDialogs();

        QuestionModel tf = trueFalse();
        tf.userAnswer = {QStringLiteral("A")};
        frame.body->setContent({tf, 13, tf.userAnswer, false, true});
        runDetached(showWrongQuestionDialog(&frame.stage.window, tf));
        settleDialogs();
        frame.shot(QStringLiteral("10_wrong_question_dialog"));
        frame.stage.host->closeAllDialogs();
    }

    void uyghurRightToLeft() {
        // Loaded before the frame is built, because its constructor already reads the title in the
        // current language.
        S::load(AppLocale::zhUG());
        {
            PracticeFrame frame;
            // Set on the window alone; child widgets without a direction of their own inherit it,
            // including those made before this line.
            frame.stage.window.setLayoutDirection(Qt::RightToLeft);
            frame.header->setTitle(S::current().info_loop_practice());
            // The frame's constructor sets a Chinese subtitle whatever the language, so it is
            // replaced here.
            frame.header->setSubtitle(QStringLiteral("پىكاپ"));
            QuestionModel q = uyghur();
            q.image = server->baseUrl() + QStringLiteral("uploads/signs/danger.png");
            frame.body->setContent({q, 3, {QStringLiteral("B")}, false, true});
            frame.stage.show();
            // The picture is loaded before its place is checked. The limit of 640 in the check is
            // half of the 1280-pixel window, so the left edge of the picture must lie in the left
            // half.
            QTRY_COMPARE(frame.body->picture()->image()->state(), QuestionImage::State::loaded);
            // Read from the right: the picture column on the left, the option letters on the right.
            QVERIFY(frame.body->picture()->mapTo(&frame.stage.window, QPoint(0, 0)).x() < 640);
            frame.shot(QStringLiteral("11_uyghur_rtl"));

            q.userAnswer = {QStringLiteral("B")};
            runDetached(showSkillTipDialog(&frame.stage.window, q, {}, {}));
            settleDialogs();
            frame.shot(QStringLiteral("12_uyghur_skill_tip_dialog"));
            frame.stage.host->closeAllDialogs();
        }
        // The language applies to the whole process, so it is set back for other tests, after the
        // inner block has destroyed the frame.
        S::load(AppLocale::zhCN());
    }
};

// Unlike the text tests, these need a full application object, because widgets cannot be created
// without one.
QTEST_MAIN(QuestionViewsVisualTest)
#include "question_views_visual_test.moc"
