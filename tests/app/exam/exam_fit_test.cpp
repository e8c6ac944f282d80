// The mock exam terminal in windows from 800 x 600 to 2560 x 1440, in Chinese and in Uyghur: every
// control lies whole inside the window, "下一题" is never hidden behind a scroller, the candidate panel is
// never clipped, the grid's numbers stay readable, the controls grow with the window, a question and all
// its options are in view without scrolling, Uyghur mirrors the terminal, and every control a learner can
// reach has an accessible name.
#include "exam_paper_fixture.h"
#include "http_fixture.h"
#include "page_test_base.h"
#include "recording_audio_player.h"
#include "screen_checks.h"

#include "app.h"
#include "exam/exam_candidate_panel.h"
#include "exam/exam_controller.h"
#include "exam/exam_operation_bar.h"
#include "exam/exam_page.h"
#include "exam/exam_question_grid.h"
#include "exam/exam_question_section.h"
#include "provider/config_provider.h"
#include "question_views/question_header_bar.h"
#include "question_views/text_block_view.h"
#include "question_views/zoomable_image.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"

#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <optional>

using namespace exam_fixture;

using screen_checks::hasHan;

class ExamFitTest : public PageTest {
    Q_OBJECT
    std::unique_ptr<HttpFixture> server;
    QPointer<ExamPage> page;

    void initSuite() override {
        server = std::make_unique<HttpFixture>();
        server->on("/api/index/flutterQuestions", [](const RecordedRequest&) {
            return HttpFixture::envelope(1, R"({"list":[],"total":0})");
        });
        useServer(server->baseUrl());
        useToken(QStringLiteral("tok"));
    }

    void open(QSize size, bool uyghur) {
        openApp(size);
        app->configProvider()->updateLan(uyghur ? QStringLiteral("UG") : QStringLiteral("CN"));
        QApplication::setActiveWindow(window.get());
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QuestionList list = paper(40, 50, 10);
        list[0].image = QStringLiteral("uploads/signs/missing.png");
        page = new ExamPage(app->studyLists(), kSubjectOne, car(), setting(), std::move(list),
                            new RecordingAudioPlayer);
        QSignalSpy shown(page.data(), &ExamPage::questionShown);
        app->navigator()->push(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isReady() && !shown.isEmpty(), 5000);
        QTest::qWait(30);
    }

    // Shows question `index` and waits until its parts are drawn and laid out.
    void show(int index) {
        QSignalSpy shown(page.data(), &ExamPage::questionShown);
        page->controller()->handleTapTargetIndex(index);
        QTRY_VERIFY(!shown.isEmpty());
        QTest::qWait(30); // the answer row's height and the question's type size settle
    }

    QRect inWindow(const QWidget* w) const { return QRect(w->mapTo(window.get(), QPoint()), w->size()); }

    // `w` lies whole inside the window and (unless it is drawn through an effect) nothing hides a part of it.
    void verifyWhole(const QWidget* w, const char* what) {
        QVERIFY2(w->isVisible(), what);
        QVERIFY2(QRect(QPoint(), window->size()).contains(inWindow(w)), what);
        if (!w->graphicsEffect())
            QVERIFY2(w->visibleRegion().boundingRect().size() == w->size(), what);
    }

    // Names for every control a learner can reach, and no Chinese of our own on a Uyghur page.
    void verifyNames(bool uyghur) {
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisible())
                continue;
            if (w->focusPolicy() != Qt::NoFocus && w->focusPolicy() != Qt::ClickFocus)
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
            if (!uyghur)
                continue;
            QVERIFY2(!hasHan(w->accessibleName()), qPrintable(w->accessibleName()));
            // An answer's description reads its option (the bank's text) and then its state.
            const QString description = qobject_cast<ExamAnswerButton*>(w)
                                            ? w->accessibleDescription().section(QStringLiteral(" — "), -1)
                                            : w->accessibleDescription();
            QVERIFY2(!hasHan(description), qPrintable(description));
            if (auto* line = qobject_cast<exam_parts::PlainTextLine*>(w))
                QVERIFY2(!hasHan(line->text()), qPrintable(line->text()));
        }
    }

private slots:
    void fits_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("uyghur");
        for (bool uyghur : {false, true})
            for (QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1280, 720), QSize(1366, 768),
                               QSize(1280, 1024), QSize(1920, 1080), QSize(2560, 1440)})
                QTest::addRow("%s %dx%d", uyghur ? "ug" : "zh", size.width(), size.height())
                    << size << uyghur;
    }
    void fits() {
        QFETCH(QSize, size);
        QFETCH(bool, uyghur);
        open(size, uyghur);
        ExamAnswerRow* row = page->answerRow();

        // A true/false question with a picture, a single choice and a multiple choice; "下一题" stays put.
        std::optional<QRect> next;
        for (int index : {0, 40, 95}) {
            show(index);
            if (next)
                QCOMPARE(inWindow(row->nextButton()), *next);
            next = inWindow(row->nextButton());
            const QByteArray at = QByteArray::number(index + 1);
            QCOMPARE(row->answerButtons().size(), index == 0 ? 2 : 4);
            for (ExamAnswerButton* button : row->answerButtons())
                verifyWhole(button, "answer " + button->letter().toLatin1() + " of " + at);
            verifyWhole(row->previousButton(), "上一题 of " + at);
            verifyWhole(row->nextButton(), "下一题 of " + at);
            // The question and every option in view, no scrolling.
            QScrollArea* question = page->questionPanel()->scroller();
            // In wide windows at the design's type size, or nearly; in every window large enough to read.
            const double scale = page->questionPanel()->fontScale();
            if (size.width() * 9 >= size.height() * 16)
                QVERIFY2(scale >= 0.9, qPrintable(QString::number(scale)));
            QVERIFY(scale * ExamQuestionPanel::kStemFontUnits * ExamPage::fitUnits(size) >= 18);
            QTRY_VERIFY2_WITH_TIMEOUT(question->verticalScrollBar()->maximum() == 0,
                                      "question " + at + " scrolls by " +
                                          QByteArray::number(question->verticalScrollBar()->maximum()),
                                      1000);
            if (index == 0)
                verifyWhole(page->picture(), "picture");
            verifyNames(uyghur);
            if (QTest::currentTestFailed())
                return;
        }

        verifyWhole(page->header()->backButton(), "back");
        verifyWhole(page->operationBar()->submitButton(), "交卷");
        verifyWhole(page->operationBar(), "operation bar");

        // The candidate panel whole: every line in view and written out in full.
        ExamCandidatePanel* candidate = page->candidatePanel();
        verifyWhole(candidate, "candidate panel");
        auto* info = candidate->findChild<QScrollArea*>(QStringLiteral("candidateInfoScroll"));
        QCOMPARE(info->verticalScrollBar()->maximum(), 0);
        const QRect infoBox(info->viewport()->mapTo(window.get(), QPoint()), info->viewport()->size());
        for (auto* line : candidate->findChildren<exam_parts::PlainTextLine*>()) {
            if (!line->isVisibleTo(candidate))
                continue;
            QVERIFY2(!line->isAncestorOf(info) &&
                         (!info->isAncestorOf(line) || infoBox.contains(inWindow(line))),
                     qPrintable(line->text()));
        }
        const QList<exam_parts::PlainTextLine*> lines = candidate->findChildren<exam_parts::PlainTextLine*>();
        const auto gender = std::find_if(lines.cbegin(), lines.cend(),
                                         [&](auto* line) { return line->text() == candidate->genderLine(); });
        QVERIFY(gender != lines.cend());
        QCOMPARE((*gender)->shownText(), candidate->genderLine());

        // The grid: question 100 in view, its number at a readable size, and not squeezed to fit.
        ExamGridCell* last = page->grid()->cellFor(99);
        verifyWhole(last, "cell 100");
        QVERIFY2(last->numberFont().pixelSize() >= 11,
                 qPrintable(QString::number(last->numberFont().pixelSize())));
        QVERIFY(QFontMetrics(last->numberFont()).horizontalAdvance(QStringLiteral("100")) < last->width());
        QCOMPARE(page->grid()->scroller()->verticalScrollBar()->maximum(), 0);

        // The controls grow with the window: an answer button keeps its share of the window's height.
        const int side = row->answerButtons().first()->height();
        QVERIFY2(side >= size.height() / 20, qPrintable(QString::number(side)));

        // Uyghur mirrors the terminal: the candidate panel at the right, the grid at the left; the time
        // reads left to right.
        const int candidateX = inWindow(candidate).center().x();
        const int gridX = inWindow(page->grid()).center().x();
        QCOMPARE(page->layoutDirection(), uyghur ? Qt::RightToLeft : Qt::LeftToRight);
        QCOMPARE(candidateX > gridX, uyghur);
        QCOMPARE(candidate->remainingLabel()->layoutDirection(), Qt::LeftToRight);
        QCOMPARE(inWindow(page->grid()->cellFor(0)).x() > inWindow(page->grid()->cellFor(9)).x(), uyghur);
        // "下一题" stands on the far side of "上一题", and the arrow that points there goes on.
        QCOMPARE(inWindow(row->nextButton()).x() < inWindow(row->previousButton()).x(), uyghur);
        const int current = page->controller()->currentIndex();
        page->setFocus();
        press(uyghur ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(page->controller()->currentIndex(), current + 1);
    }

    // The hand-in confirmation and the question before leaving: inside the window, named buttons,
    // in Uyghur without Chinese.
    void dialogs_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("uyghur");
        for (bool uyghur : {false, true})
            for (QSize size : {QSize(800, 600), QSize(2560, 1440)})
                QTest::addRow("%s %dx%d", uyghur ? "ug" : "zh", size.width(), size.height())
                    << size << uyghur;
    }
    void dialogs() {
        QFETCH(QSize, size);
        QFETCH(bool, uyghur);
        open(size, uyghur);
        for (const char* name : {"examFinishDialog", "leaveExamDialog"}) {
            if (QByteArray(name) == "examFinishDialog")
                clickOn(page->operationBar()->submitButton());
            else
                page->leave();
            QTRY_VERIFY(app->findChild<QWidget*>(name));
            QTest::qWait(DialogLayer::kTransitionMs + 50);
            QWidget* card = app->findChild<QWidget*>(name);
            verifyWhole(card, name);
            for (auto* button : card->findChildren<TapButton*>()) {
                verifyWhole(button, qPrintable(button->objectName()));
                QVERIFY(!button->accessibleName().isEmpty());
                QVERIFY(!button->accessibleDescription().isEmpty());
                QCOMPARE(hasHan(button->accessibleName()), !uyghur);
                // The label is not cut: the button is as wide as its text asks.
                auto* label = qobject_cast<QLabel*>(button->child());
                QVERIFY(label->sizeHint().width() <= button->width());
            }
            for (auto* text : card->findChildren<TextBlockView*>())
                QCOMPARE(hasHan(text->plainText()), !uyghur);
            press(Qt::Key_Escape);
            QTRY_VERIFY(app->findChildren<DialogLayer*>().isEmpty());
        }
    }
};

QTEST_MAIN(ExamFitTest)
#include "exam_fit_test.moc"
