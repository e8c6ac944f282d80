/*
 * Lays two text lines and the hand-in button out in one row and paints the bar behind them.
 * setQuestionType turns a question's type into the two texts, and applyScale derives the sizes and
 * fonts from design units, so it has to run again whenever the scale changes. A click on the
 * button is only passed on as submitClicked; handing in is left to whoever listens.
 */
#include "exam/exam_operation_bar.h"

#include "exam/exam_candidate_panel.h"
#include "exam/exam_look_p.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

using namespace exam_look;
using exam_parts::PlainTextLine;

namespace {
// Serves both as the thickness of the painted lines and as the vertical margin, so the contents
// stay between the lines.
constexpr double kLineUnits = 2;
constexpr double kTypeFontUnits = 9;
constexpr double kHintFontUnits = 8;
constexpr double kSubmitFontUnits = 12;
constexpr double kSubmitHeightUnits = 28;
constexpr double kPaddingUnits = 10;
} // namespace

ExamOperationBar::ExamOperationBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("examOperationBar"));
    _typeLine = new PlainTextLine(this);
    _typeLine->setObjectName(QStringLiteral("operationTypeLine"));
    _hintLine = new PlainTextLine(this);
    _hintLine->setObjectName(QStringLiteral("operationHintLine"));
    for (PlainTextLine* line : {_typeLine, _hintLine})
        line->setColor(hintText);
    //% "交卷"
    _submit = actionButton(
        qtTrId("exam_simulated_submit"), QStringLiteral("submitButton"), [this] { emit submitClicked(); },
        this);
    //% "交卷前会先确认，交卷后显示成绩"
    _submit->setAccessibleDescription(qtTrId("exam_submit_description"));

    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    lines->addStretch(1);
    lines->addWidget(_typeLine);
    lines->addWidget(_hintLine);
    lines->addStretch(1);
    auto* row = new QHBoxLayout(this);
    row->addLayout(lines, 1);
    row->addWidget(_submit, 0, Qt::AlignVCenter);
    setQuestionType(QString(), QString());
    // applyScale reaches for layout(), so it can run only after the row layout has been installed
    // on the bar.
    applyScale();
}

ExamOperationBar::~ExamOperationBar() = default;

// Only the type "2" selects the true-or-false hint; "1", "3" and the empty type set by the
// constructor get the choice hint.
void ExamOperationBar::setQuestionType(const QString& type, const QString& typeText) {
    //% "操作提示：%1"
    _typeLine->setText(qtTrId("exam_operation_type_line").arg(typeText));
    //% "本题为判断对错，请判断对错"
    const QString trueFalse = qtTrId("exam_operation_hint_true_false");
    //% "本题为选择题，请选出正确的"
    const QString choice = qtTrId("exam_operation_hint_choice");
    _hintLine->setText(type == QLatin1String("2") ? trueFalse : choice);
}

QString ExamOperationBar::typeLine() const {
    return _typeLine->text();
}

QString ExamOperationBar::hintLine() const {
    return _hintLine->text();
}

void ExamOperationBar::applyScale() {
    // In design units, the bar's 40 less a line of 2 at each edge leaves 36, enough for the
    // button's 28.
    setFixedHeight(theme::scaled(kHeightUnits));
    const int line = theme::scaled(kLineUnits);
    layout()->setContentsMargins(theme::scaled(kPaddingUnits), line, theme::scaled(kPaddingUnits), line);
    _typeLine->setFont(theme::font(this, kTypeFontUnits, QFont::Bold));
    _typeLine->setFixedHeight(qRound(theme::fontExact(kTypeFontUnits) * 1.4));
    _hintLine->setFont(theme::font(this, kHintFontUnits));
    _hintLine->setFixedHeight(qRound(theme::fontExact(kHintFontUnits) * 1.4));
    applyActionButton(_submit, kSubmitHeightUnits, kSubmitFontUnits);
    _submit->setMinimumWidth(theme::scaled(72));
}

void ExamOperationBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), operationBar);
    const int line = theme::scaled(kLineUnits);
    p.fillRect(QRect(0, 0, width(), line), operationLine);
    p.fillRect(QRect(0, height() - line, width(), line), operationLine);
}
