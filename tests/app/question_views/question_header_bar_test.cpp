// The blue header bar of the practice and exam screens: the back button by mouse and keyboard, the
// subtitle only when there is one, and the title centred over the bar without covering the button.
#include "page_test_base.h"
#include "test_env.h"
#include "view_stage.h"

#include "question_views/question_header_bar.h"
#include "question_views/tap_button.h"
#include "theme.h"
#include "utils/logger_util.h"

#include <QSignalSpy>

using namespace view_stage;

class QuestionHeaderBarTest : public PageTest {
    Q_OBJECT
    void initSuite() override {
        LoggerUtil::instance().setDocumentsPath(TestEnv::tempRoot());
        useAppFonts();
    }

private slots:
    void backButton() {
        Stage stage;
        auto* bar = new QuestionHeaderBar(QStringLiteral("模拟考试"), QStringLiteral("小车"));
        stage.column->addWidget(bar);
        stage.column->addStretch();
        stage.show();
        QSignalSpy back(bar, &QuestionHeaderBar::backClicked);

        stage.clickOn(bar->backButton());
        QCOMPARE(back.count(), 1);
        bar->backButton()->setFocus();
        stage.press(Qt::Key_Return);
        stage.press(Qt::Key_Space);
        QCOMPARE(back.count(), 3);
        // The title lies over the middle of the bar but takes no taps.
        stage.clickOn(bar->findChild<ElidedLabel*>(QStringLiteral("headerTitle")));
        QCOMPARE(back.count(), 3);
        QCOMPARE(bar->height(), theme::scaled(QuestionHeaderBar::kHeightUnits));
    }

    void layout_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("no subtitle") << "模拟考试"
                                     << "";
        QTest::newRow("subtitle") << "模拟考试"
                                  << "小车 C1/C2/C3";
        QTest::newRow("long texts") << QString(60, QChar(0x8003)) << QString(40, QChar(0x8F66));
        QTest::newRow("markup stays text") << "<b>模拟</b>"
                                           << "<i>小车</i>";
    }

    // Whatever the texts, the title is centred, one line, and clear of the back button and the subtitle.
    void layout() {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        Stage stage;
        auto* bar = new QuestionHeaderBar(title, subtitle);
        stage.column->addWidget(bar);
        stage.column->addStretch();
        stage.show();
        auto* titleLabel = bar->findChild<ElidedLabel*>(QStringLiteral("headerTitle"));
        auto* subtitleLabel = bar->findChild<ElidedLabel*>(QStringLiteral("headerSubtitle"));
        QCOMPARE(subtitleLabel->isVisible(), !subtitle.isEmpty());
        QVERIFY(qAbs(titleLabel->geometry().center().x() - bar->rect().center().x()) <= 1);

        const QFontMetrics metrics(titleLabel->font());
        const QString shown = titleLabel->shownText();
        QVERIFY(metrics.horizontalAdvance(shown) <= titleLabel->width());
        QVERIFY(shown == title || shown.endsWith(QStringLiteral("…")));
        const int textWidth = metrics.horizontalAdvance(shown);
        const int textLeft = titleLabel->geometry().center().x() - textWidth / 2;
        const QRect back(bar->backButton()->geometry());
        QVERIFY(textLeft > back.right());
        if (subtitleLabel->isVisible()) {
            QVERIFY(textLeft > subtitleLabel->geometry().right());
            const QString sub = subtitleLabel->shownText();
            QVERIFY(sub == subtitle || sub.endsWith(QStringLiteral("…")));
        }
    }
};

QTEST_MAIN(QuestionHeaderBarTest)
#include "question_header_bar_test.moc"
