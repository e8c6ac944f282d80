// The question body as a learner meets it: which options show, colours that agree with the verdict,
// taps and keys, plain texts, the key-word marker and the picture that enlarges.
#include "page_test_base.h"
#include "test_env.h"
#include "view_stage.h"

#include "question_views/question_body_view.h"
#include "question_views/tap_button.h"
#include "question_views/text_block_view.h"
#include "question_views/zoomable_image.h"
#include "theme.h"
#include "utils/logger_util.h"

#include <QSignalSpy>
#include <QTextBlock>
#include <QTextFragment>
#include <array>

using namespace view_stage;

namespace {

// Options fill a to d by position: two texts set a and b and leave c and d unset, and texts after
// the fourth are ignored. The id is 7 for every question, so contents built here count as the same
// question when a view is redrawn. In these tests type "1" is single choice, "2" true/false and
// "3" multiple choice.
QuestionModel question(const QString& type, const QString& right, const QStringList& options = {}) {
    QuestionModel q;
    q.id = 7;
    q.type = type;
    q.question = QStringLiteral("机动车在道路上行驶时应当怎样做？");
    q.right = right;
    // Pointers to the fields let the loop assign them by index.
    const std::array<std::optional<QString>*, 4> fields = {&q.a, &q.b, &q.c, &q.d};
    for (qsizetype i = 0; i < options.size() && i < 4; ++i)
        *fields[i] = options[i];
    return q;
}

// Gives marks a readable form such as "A:right B:plain", so a failed comparison shows which option
// is off. The names are indexed by the enum's value and must stay in the order of OptionMark. An
// option without a mark reads as "plain", because value() then gives the zero value.
QString marksText(const QList<QuestionOption>& options, const QList<OptionMark>& marks) {
    static const char* names[] = {"plain", "chosen", "right", "wrong", "missed"};
    QStringList out;
    for (qsizetype i = 0; i < options.size(); ++i)
        out << options[i].letter + QLatin1Char(':') + QLatin1String(names[int(marks.value(i))]);
    return out.join(QLatin1Char(' '));
}

// The fragments of a text block drawn on the key-word marker.
QStringList markedTexts(const TextBlockView* view) {
    QStringList out;
    // A fragment is a run of text with one format, so two marked words that touch come out as a
    // single entry. The brush style is checked as well as the colour, since a brush that paints
    // nothing still reports a colour.
    for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().background().color() == theme::color::keywordMarker &&
                it.fragment().charFormat().background().style() != Qt::NoBrush)
                out << it.fragment().text();
    return out;
}

// The third text begins with both key words of keywordMarker, side by side; the other tests need
// only four different texts.
const QStringList kFour = {"保持安全距离", "鸣喇叭", "开启危险报警闪光灯", "减速慢行"};

} // namespace

// The marking rule is first tested as a plain function, without a widget. The other tests put a
// QuestionBodyView on a Stage, feed it through setContent and look at its buttons, texts, pixels,
// signals or dialogs. Calling setContent again on the same view stands for the owner's redraw, so
// several tests check that the old state really goes.
class QuestionBodyViewTest : public PageTest {
    Q_OBJECT
    void initSuite() override {
        // Logs go to the temporary folder of the test run. The base URL is a loopback one, so
        // requests built on it stay on this machine.
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        useAppFonts();
        useServer(QStringLiteral("http://127.0.0.1:9/"));
    }

private slots:
    // Only true/false questions get built-in texts when theirs are blank; a single choice without
    // texts shows no options. A blank option is left out and the others keep their letters, so
    // with C blank the last row is still "D. 丁".
    void optionsShown_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("true/false without texts")
            << "2" << QStringList{} << QStringList{"A. 正确", "B. 错误"};
        QTest::newRow("true/false with blank texts")
            << "2" << QStringList{" ", "", "  "} << QStringList{"A. 正确", "B. 错误"};
        QTest::newRow("true/false with its own texts")
            << "2" << QStringList{"对", "错"} << QStringList{"A. 对", "B. 错"};
        QTest::newRow("single choice without texts") << "1" << QStringList{} << QStringList{};
        QTest::newRow("C blank") << "1" << QStringList{"甲", "乙", "  ", "丁"}
                                 << QStringList{"A. 甲", "B. 乙", "D. 丁"};
        QTest::newRow("texts trimmed") << "3" << QStringList{" 甲 ", "乙\n"} << QStringList{"A. 甲", "B. 乙"};
    }

    void optionsShown() {
        QFETCH(QString, type);
        QFETCH(QStringList, texts);
        QFETCH(QStringList, rows);
        Stage stage;
        auto* body = new QuestionBodyView;
        stage.column->addWidget(body);
        body->setContent({question(type, QStringLiteral("A"), texts)});
        stage.show();
        QStringList shown;
        // A letter without an option has no button and is skipped. The list then holds just the
        // visible rows, in letter order.
        for (const QString letter : {"A", "B", "C", "D"})
            if (TapButton* button = body->optionButton(letter)) {
                QVERIFY(button->isVisible());
                shown << body->optionText(letter)->plainText();
            }
        QCOMPARE(shown, rows);
    }

    // The right answer and the choice are compared without regard to case or blanks around the
    // letters, and the order of a multiple choice does not matter. The selected column holds
    // letters as the learner chose them.
    void marksAgreeWithTheVerdict_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("showResult");
        QTest::addColumn<QString>("marks");
        const QStringList none;
        QTest::newRow("lower-case right with a blank")
            << "1"
            << "a " << QStringList{"A"} << true << "A:right B:plain C:plain D:plain";
        QTest::newRow("wrong single choice")
            << "1"
            << "B" << QStringList{"A"} << true << "A:wrong B:right C:plain D:plain";
        QTest::newRow("chosen in lower case")
            << "1"
            << "C" << QStringList{"c"} << true << "A:plain B:plain C:right D:plain";
        // Only B, the first letter, counts as the answer and is wrong. A is green because it is
        // the right option, not because it was chosen too.
        QTest::newRow("single choice reads the first letter")
            << "1"
            << "A" << QStringList{"B", "A"} << true << "A:right B:wrong C:plain D:plain";
        // The reverse of the row above: A comes first and is right, so the extra B stays plain and
        // adds no red.
        QTest::newRow("a later extra letter is no verdict")
            << "1"
            << "A" << QStringList{"A", "B"} << true << "A:right B:plain C:plain D:plain";
        QTest::newRow("true/false wrong") << "2"
                                          << "A" << QStringList{"B"} << true << "A:right B:wrong";
        QTest::newRow("multiple right")
            << "3"
            << "A|C" << QStringList{"C", "A"} << true << "A:right B:plain C:right D:plain";
        QTest::newRow("multiple right, written loosely")
            << "3"
            << " c | a" << QStringList{"A", "C"} << true << "A:right B:plain C:right D:plain";
        // An option that belongs to the answer but was not chosen is "missed", which counts as
        // red, so a half-right choice is still shown as wrong.
        QTest::newRow("multiple partly chosen")
            << "3"
            << "A|C" << QStringList{"A"} << true << "A:right B:plain C:missed D:plain";
        QTest::newRow("multiple with a wrong extra")
            << "3"
            << "A|C" << QStringList{"A", "B"} << true << "A:right B:wrong C:missed D:plain";
        // Only "|" separates letters. "A、C" stays one piece that matches neither A nor C, so both
        // chosen options are wrong and no option is right.
        QTest::newRow("multiple, right not split at 、")
            << "3"
            << "A、C" << QStringList{"A", "C"} << true << "A:wrong B:plain C:wrong D:plain";
        // Without any choice the right options show as missed. The comparison with the verdict is
        // skipped for this row, as there is no answer to judge.
        QTest::newRow("multiple unanswered") << "3"
                                             << "A|C" << none << true << "A:missed B:plain C:missed D:plain";
        QTest::newRow("before judging, chosen in blue")
            << "3"
            << "A|C" << QStringList{"a", "D"} << false << "A:chosen B:plain C:plain D:chosen";
        QTest::newRow("before judging nothing is right")
            << "1"
            << "A" << none << false << "A:plain B:plain C:plain D:plain";
    }

    // What the options show agrees with the judging rule: an answer the rule accepts shows no red at
    // all, and one it refuses always shows red somewhere.
    void marksAgreeWithTheVerdict() {
        QFETCH(QString, type);
        QFETCH(QString, right);
        QFETCH(QStringList, selected);
        QFETCH(bool, showResult);
        QFETCH(QString, marks);
        // True/false questions get no texts here, so they have the two built-in options and their
        // expected marks stop at B.
        QuestionModel q = question(type, right, type == QLatin1String("2") ? QStringList{} : kFour);
        const QList<QuestionOption> options = questionOptions(q);
        const QList<OptionMark> got = optionMarks(q, options, selected, showResult);
        QCOMPARE(marksText(options, got), marks);
        if (showResult && !selected.isEmpty()) {
            q.userAnswer = selected;
            // Both wrong and missed are drawn in red. For example, with "A|C" right and only A
            // chosen, C is missed, so there is red and isUserAnswerRight() must be false.
            const bool anyRed = got.contains(OptionMark::wrong) || got.contains(OptionMark::missed);
            QCOMPARE(anyRed, !q.isUserAnswerRight());
        }
    }

    // The colours on screen: green for right, red for wrong, a red letter on green text for a right
    // option left out, blue for chosen, the default for the rest.
    void coloursOnScreen() {
        Stage stage;
        auto* body = new QuestionBodyView;
        stage.column->addWidget(body);
        QuestionBodyContent content{question(QStringLiteral("3"), QStringLiteral("A|C"), kFour)};
        // With A and C right, this choice puts all four cases on one screen: A right, B wrong, C
        // missed and D untouched.
        content.selectedAnswers = {QStringLiteral("A"), QStringLiteral("B")};
        content.showResult = true;
        content.answerable = false;
        body->setContent(content);
        stage.show();
        const QColor green = theme::color::optionRight, red = theme::color::optionWrong;
        const QColor plain = onWhite(theme::color::optionText), blue = theme::color::optionChosen;
        // Counts the pixels of exactly this colour inside one option's button.
        const auto ink = [body](const QString& letter, const QColor& c) {
            return pixelsOf(body->optionButton(letter), c);
        };
        // The limits are lower bounds for the ink of the glyphs, as the exact count depends on how
        // the font is drawn. The other colour must be absent altogether.
        QVERIFY(ink("A", green) > 50 && ink("A", red) == 0);
        QVERIFY(ink("B", red) > 50 && ink("B", green) == 0);
        QVERIFY(ink("C", red) > 10 && ink("C", green) > 50); // the letter red, the text green
        QVERIFY(ink("D", plain) > 50 && ink("D", red) == 0 && ink("D", green) == 0);

        // The same answers on the same view, now not judged yet: both chosen options turn blue,
        // and the green of the earlier drawing must be gone.
        content.showResult = false;
        content.answerable = true;
        body->setContent(content);
        QVERIFY(ink("A", blue) > 50 && ink("B", blue) > 50 && ink("C", blue) == 0 && ink("A", green) == 0);
    }

    void tapsAndKeys() {
        Stage stage;
        auto* body = new QuestionBodyView;
        stage.column->addWidget(body);
        body->setContent({question(QStringLiteral("1"), QStringLiteral("B"), kFour)});
        stage.show();
        QSignalSpy taps(body, &QuestionBodyView::answerTapped);

        stage.clickOn(body->optionButton(QStringLiteral("B")));
        QCOMPARE(taps.count(), 1);
        // takeFirst also empties the spy, so the count of 2 below covers only the keyboard.
        QCOMPARE(taps.takeFirst().at(0).toString(), QStringLiteral("B"));

        // The keyboard reaches every option and picks it with Enter or Space.
        body->optionButton(QStringLiteral("A"))->setFocus();
        // Starting from A, one Tab leads to B. The next two lead to C, picked with Enter, and to
        // D, picked with Space, so the two signals arrive in that order.
        stage.press(Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), body->optionButton(QStringLiteral("B")));
        stage.press(Qt::Key_Tab);
        stage.press(Qt::Key_Return);
        stage.press(Qt::Key_Tab);
        stage.press(Qt::Key_Space);
        QCOMPARE(taps.count(), 2);
        QCOMPARE(taps.at(0).at(0).toString(), QStringLiteral("C"));
        QCOMPARE(taps.at(1).at(0).toString(), QStringLiteral("D"));
        taps.clear();

        // The owner redraws with the choice: same question, so the focus stays where the learner is.
        QuestionBodyContent chosen{question(QStringLiteral("1"), QStringLiteral("B"), kFour)};
        chosen.selectedAnswers = {QStringLiteral("D")};
        chosen.answerable = false;
        chosen.showResult = true;
        // The redraw must not take the focus away from D, where the last key press left it; a view
        // that lost it on every answer would send keyboard users back to the start.
        body->setContent(chosen);
        QCOMPARE(QApplication::focusWidget(), body->optionButton(QStringLiteral("D")));

        // Judged: taps and keys are no longer reported.
        stage.clickOn(body->optionButton(QStringLiteral("A")));
        stage.press(Qt::Key_Return);
        QCOMPARE(taps.count(), 0);
    }

    // Texts from the server are text: tags show as they are, also where key words are marked.
    void serverTextsArePlain() {
        Stage stage;
        auto* body = new QuestionBodyView;
        stage.column->addWidget(body);
        QuestionModel q = question(QStringLiteral("1"), QStringLiteral("A"),
                                   {QStringLiteral("<i>甲</i>"), QStringLiteral("乙&amp;")});
        q.question = QStringLiteral("<b>x</b> <img src=\"file:///etc/passwd\">");
        // The quoted part of the explanation names the key word, here one that contains tags. It
        // can be found in the stem only if both texts are taken literally.
        q.explain = QStringLiteral("题中有“<b>x</b>”。");
        // The 3 is the question's number, which the view puts before the stem as "3.".
        QuestionBodyContent content{q, 3};
        content.keywordsMarked = true;
        body->setContent(content);
        stage.show();
        // Only the end is compared, so whatever the view puts before the number does not matter to
        // this test.
        QVERIFY(body->stem()->plainText().endsWith(
            QStringLiteral("3.<b>x</b> <img src=\"file:///etc/passwd\">")));
        QCOMPARE(markedTexts(body->stem()), QStringList{QStringLiteral("<b>x</b>")});
        QCOMPARE(body->optionText(QStringLiteral("A"))->plainText(), QStringLiteral("A. <i>甲</i>"));
        // The entity stays as its five characters and is not turned into "&".
        QCOMPARE(body->optionText(QStringLiteral("B"))->plainText(), QStringLiteral("B. 乙&amp;"));
        // Nothing was read as markup: no bold fragment, no image in the stem.
        for (QTextBlock b = body->stem()->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                QVERIFY(!it.fragment().charFormat().isImageFormat());
    }

    // The key words of the explanation are marked in the stem and the options while the flag is on.
    void keywordMarker() {
        Stage stage;
        auto* body = new QuestionBodyView;
        stage.column->addWidget(body);
        QuestionModel q = question(QStringLiteral("1"), QStringLiteral("C"), kFour);
        q.question = QStringLiteral("遇到危险时，应当开启什么灯？开启后减速。");
        // The words in quotation marks are the key words, 开启 and 危险. The rest of the sentence is
        // there to show that other words of the explanation are not marked.
        q.explain = QStringLiteral("题中有“开启”和“危险”。故障停车要开启危险报警闪光灯，C。");
        QuestionBodyContent content{q};
        body->setContent(content);
        stage.show();
        QVERIFY(markedTexts(body->stem()).isEmpty());
        // The flag is off by default, so having an explanation is not enough to draw the marker.
        QCOMPARE(pixelsOf(body, theme::color::keywordMarker), 0);

        content.keywordsMarked = true;
        body->setContent(content);
        // Each occurrence is marked, in the order of the stem and not of the explanation: 危险 comes
        // first and 开启 follows twice.
        QCOMPARE(markedTexts(body->stem()), (QStringList{"危险", "开启", "开启"}));
        // Both key words stand next to each other in this option and share one format, so they
        // appear as one fragment.
        QCOMPARE(markedTexts(body->optionText(QStringLiteral("C"))), (QStringList{"开启危险"}));
        QVERIFY(markedTexts(body->optionText(QStringLiteral("A"))).isEmpty());
        // The formats alone do not prove that anything is painted, so the marker's colour is
        // looked for on screen as well.
        QVERIFY(pixelsOf(body, theme::color::keywordMarker) > 500);

        content.keywordsMarked = false;
        body->setContent(content);
        QVERIFY(markedTexts(body->stem()).isEmpty());
        QCOMPARE(pixelsOf(body, theme::color::keywordMarker), 0);
    }

    // An image path made of blanks counts as no picture, the same as an unset one.
    void pictureColumn_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<bool>("shown");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("blanks only") << "   " << false;
        QTest::newRow("a path") << "/uploads/signs/stop.png" << true;
    }

    void pictureColumn() {
        QFETCH(QString, image);
        QFETCH(bool, shown);
        Stage stage;
        auto* body = new QuestionBodyView;
        stage.column->addWidget(body);
        QuestionModel q = question(QStringLiteral("2"), QStringLiteral("A"));
        // A null string leaves the field unset, while the row of blanks sets it, so the two rows
        // reach the view in different ways.
        if (!image.isNull())
            q.image = image;
        body->setContent({q});
        stage.show();
        QCOMPARE(body->picture() != nullptr, shown);
        if (!shown)
            return;
        // Trimmed, inside the right-hand column, within its box.
        QCOMPARE(body->picture()->path(), image.trimmed());
        QVERIFY(body->picture()->isVisible());
        // The picture's position is mapped into the body's coordinates, because it may sit inside
        // nested widgets.
        const QRect box = QRect(body->picture()->mapTo(body, QPoint(0, 0)), body->picture()->size());
        // The right-hand column begins at six eighths of the width; one pixel is allowed for
        // rounding.
        QVERIFY(box.left() >= body->width() * 6 / 8 - 1);
        QVERIFY(box.width() <= theme::scaled(QuestionBodyView::kPictureBoxWidth));
        QVERIFY(box.height() <= theme::scaled(QuestionBodyView::kPictureHeight));
        QVERIFY(box.center().y() > body->height() / 2); // a little below the middle

        // Another question without a picture takes it away.
        body->setContent({question(QStringLiteral("2"), QStringLiteral("A"))});
        QVERIFY(!body->picture());
    }

    // A click on the picture enlarges it; the wheel zooms and a drag pans without closing; a tap closes.
    void pictureEnlarges() {
        Stage stage;
        auto* body = new QuestionBodyView;
        stage.column->addWidget(body);
        QuestionModel q = question(QStringLiteral("2"), QStringLiteral("A"));
        // An image from the app's resources loads without a server, so the loaded state below can
        // be reached.
        q.image = QStringLiteral(":/app_icon.png");
        body->setContent({q});
        stage.show();

        stage.clickOn(body->picture());
        settleDialogs();
        // The enlarged view is looked up from the window, as it opens in a dialog layer over the
        // page and not inside the body. For the window of 1280 by 720 its expected size is 1126 by
        // 633, the fractions being cut off.
        auto* zoom = stage.window.findChild<ImageZoomView*>();
        QVERIFY(zoom);
        // Most of the window, a margin of the dimmed page around it.
        QCOMPARE(zoom->size(), QSize(int(1280 * 0.88), int(720 * 0.88)));
        QTRY_COMPARE(zoom->image()->state(), QuestionImage::State::loaded);

        const QPoint centre = zoom->rect().center();
        // An angle of 240 is two steps of an ordinary mouse wheel, at 120 each.
        QWheelEvent wheel(centre, zoom->mapToGlobal(centre), {}, QPoint(0, 240), Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(zoom, &wheel);
        QVERIFY(zoom->zoom() > 1.3);
        QTest::mousePress(zoom, Qt::LeftButton, {}, centre);
        QTest::mouseMove(zoom, centre + QPoint(60, 40));
        QTest::mouseRelease(zoom, Qt::LeftButton, {}, centre + QPoint(60, 40));
        // The drag goes 60 to the right. The test asks only for more than half of it, so the view
        // may use up some of the movement before it starts to pan.
        QVERIFY(zoom->pan().x() > 30);
        // Letting go after a drag must not be taken for a tap, which would have closed the dialog.
        QCOMPARE(stage.host->dialogs().size(), 1);

        stage.clickOn(zoom);
        QTRY_VERIFY(!stage.window.findChild<DialogLayer*>()); // closed and gone

        // Outside the picture, a tap on the dark layer closes it too.
        stage.clickOn(body->picture());
        settleDialogs();
        QCOMPARE(stage.host->dialogs().size(), 1);
        // The picture view leaves 154 by 87 pixels of the window free, so with the view centred
        // the margins are about 77 and 43 and this point lies on the dark layer.
        stage.clickAt(QPoint(20, 20));
        QTRY_VERIFY(!stage.window.findChild<DialogLayer*>());

        // From the keyboard: Enter on the picture opens it, Escape closes it.
        body->picture()->setFocus();
        stage.press(Qt::Key_Return);
        settleDialogs();
        QCOMPARE(stage.host->dialogs().size(), 1);
        stage.press(Qt::Key_Escape);
        QTRY_VERIFY(stage.host->dialogs().isEmpty());
    }

    // A picture with a blank path may still take up its place on the page, but a click on it must
    // not open an empty dialog.
    void blankPictureOpensNothing() {
        Stage stage;
        auto* picture = new ZoomableImage(QStringLiteral("  "), 187, 127);
        stage.column->addWidget(picture);
        stage.show();
        stage.clickOn(picture);
        // Waiting for one full transition gives a dialog opened by mistake the time to show up;
        // checking at once could miss it.
        QTest::qWait(DialogLayer::kTransitionMs);
        QVERIFY(stage.host->dialogs().isEmpty());
    }
};

QTEST_MAIN(QuestionBodyViewTest)
#include "question_body_view_test.moc"
