/*
 * Shows the outcome of a finished exam on a card with buttons under it, and works out the score
 * only after a short timer. The constructor builds the widgets from the outcome with placeholders
 * for the score; computeScore then fills in the figures, after which the status pill and the
 * upload notice are refreshed from the stored score. Each button's handler claims the one
 * navigation allowed, puts the screen factor back and then opens another page or closes this one.
 * Sizes and fonts are set apart from the building, in applyScale, which finds the spacers by their
 * order in the layouts. The page also watches the page it replaces, because that page's deletion
 * changes the factor this one must restore.
 */
#include "exam/exam_result_page.h"

#include "exam/exam_candidate_panel.h"
#include "exam/exam_result_parts_p.h"
#include "generated/intl/l10n.h"
#include "provider/config_provider.h"
#include "question_views/tap_button.h"
#include "question_views/view_icons.h"
#include "routes.h"
#include "services/study_lists.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/plain_label.h"
#include "widgets/translated.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSet>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {
using namespace exam_result;

QLabel* centredLabel(const QString& text, const QString& objectName, QWidget* parent) {
    QLabel* label = plainLabel(text, parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Replaces the label's whole style sheet, so it can be called again with another colour, but any
// other rule set on the label that way is lost.
void setTextColor(QLabel* label, const QColor& color) {
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(color)));
}

// How a button of the page looks.
struct ButtonLook {
    QColor background;
    QColor border; // transparent: none
    // Colours the icon as well as the label.
    QColor text;
};

// The second name is used only when the interface is not Chinese and that name has more than
// blanks in it; otherwise the first name is used, which is empty when the vehicle has none.
QString vehicleName(const VehicleType& vehicle, bool chinese) {
    const QString name = vehicle.name.value_or(QString());
    const QString ugName = vehicle.ugName.value_or(QString());
    return chinese || ugName.trimmed().isEmpty() ? name : ugName;
}
} // namespace

ExamResultPage::ExamResultPage(ExamOutcome outcome, StudyLists* lists, QWidget* parent)
    : ScaledPage(Rules::followWindow(fitUnitsNow(), QStringLiteral("【考试结果页】")).notLeftOnEscape(),
                 parent),
      _outcome(std::move(outcome)), _lists(lists) {
    setObjectName(QStringLiteral("examResultPage"));
    retranslated(this, [this] { setAccessibleName(S::current().text(QStringLiteral("score_report"))); });
    // Clicking free space takes the keyboard back from a button; Tab walks the buttons.
    setFocusPolicy(Qt::ClickFocus);
    // Without a config provider the page counts as Chinese and runs left to right. The choice is
    // made once, here: the direction and the vehicle's name keep it for the life of the page.
    const auto* config = Registry::find<ConfigProvider>();
    const bool chinese = !config || config->isChinese();
    _direction = chinese ? Qt::LeftToRight : Qt::RightToLeft;

    // The order matters: buildScroller makes the column that is the parent of the card and the
    // buttons, and buildButtons puts the card made by buildCard into the column's layout.
    buildScroller();
    buildCard(chinese);
    buildButtons();
    auto* contentLayout = new QVBoxLayout(_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(_scroll);

    setDelayedContent(_content);

    // There is no score yet, so this sets the "正在统计…" state.
    refreshStatus();
    // Said from the score on: the log usually reaches the server while "正在统计…" shows.
    _uploadNotice->hide();
    if (_lists)
        connect(_lists, &StudyLists::examLogsSent, this, &ExamResultPage::refreshUploadNotice);

    if (Navigator* nav = Navigator::root()) {
        // The exam page this page is about to replace: it puts back its own entry factor when it is
        // deleted, which may come before or after this page has set its factor.
        if (QWidget* current = nav->currentPage(); current && current != this) {
            // QObject emits destroyed from its own destructor, after those of the derived classes,
            // so whatever factor the old page puts back in its destructor is in place when
            // onReplacedPageGone reads it.
            _replaced = current;
            connect(current, &QObject::destroyed, this, &ExamResultPage::onReplacedPageGone);
        }
    }

    // The timers belong to the page: they never fire once it is gone.
    _scoreTimer.setSingleShot(true);
    _scoreTimer.setInterval(kScoreDelayMs);
    connect(&_scoreTimer, &QTimer::timeout, this, &ExamResultPage::computeScore);
    _scoreTimer.start();
}

// The button handlers have already called restoreScale by the time the page goes; the call here
// covers a page that is deleted in some other way.
ExamResultPage::~ExamResultPage() {
    _scoreTimer.stop();
    debugPrint(QStringLiteral("【考试结果页】页面关闭，恢复倍率为: ") + formatScaleNumber(savedScale()));
    restoreScale();
}

// The page's content: a scroller over a column centred in it.
void ExamResultPage::buildScroller() {
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("examResultContent"));
    // Child widgets inherit the direction, so setting it here mirrors the card and the button row
    // together.
    _content->setLayoutDirection(_direction);

    _scroll = new QScrollArea(_content);
    _scroll->setObjectName(QStringLiteral("examResultScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    // Lets the inner widget fill the viewport, which gives the two stretches below room to centre
    // the column vertically. When the column is taller than the viewport the stretches shrink to
    // nothing and the page scrolls.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setFocusPolicy(Qt::NoFocus);
    _scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: %1; }"
                       "QScrollBar:vertical { background: transparent; width: 8px; margin: 2px; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 2px; min-height: 32px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; border: none; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(theme::css(theme::color::pageBackground), theme::css(theme::color::outline)));
    auto* scrolled = new QWidget;
    _column = new QWidget(scrolled);
    _column->setObjectName(QStringLiteral("examResultColumn"));
    auto* outer = new QVBoxLayout(scrolled);
    outer->addStretch(1);
    outer->addWidget(_column);
    outer->addStretch(1);
    _scroll->setWidget(scrolled);
    // The viewport is watched rather than the page because a vertical scroll bar narrows it
    // without the page being resized. fitColumn uses the scroller's widget and its layout, so both
    // are set up before the filter.
    _scroll->viewport()->installEventFilter(this);
}

// The card: status pill, score, pass mark, the three figures and the paper's summary.
void ExamResultPage::buildCard(bool chinese) {
    const S& s = S::current();
    _card = new ResultCard(_column);
    _pill = new StatusPill(_card);
    _scoreValue = centredLabel(QStringLiteral("--"), QStringLiteral("scoreValue"), _card);
    _scoreUnit = centredLabel(s.exam_result_score().trimmed(), QStringLiteral("scoreUnit"), _card);
    setTextColor(_scoreUnit, theme::color::textMuted);
    // The pass mark depends on the setting alone, so it can be shown before the paper is scored;
    // computeScore later writes it again from the result.
    const int passMark = passMarkFor(_outcome.setting.totalScore());
    //% "及格线 %1 分"
    _passMark =
        centredLabel(qtTrId("exam_result_pass_mark").arg(passMark), QStringLiteral("passMark"), _card);
    setTextColor(_passMark, theme::color::textHint);

    _stats = new StatsBox(_card);
    // Makes one figure over its caption. The two labels are handed back through references to the
    // page's members, so that computeScore and applyScale can reach them later, while the returned
    // layout goes into the row.
    auto statCell = [this](const QString& caption, const QString& name, QLabel*& value, QLabel*& label) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(0);
        value = centredLabel(QString(), name + QStringLiteral("Value"), _stats);
        setTextColor(value, theme::color::text);
        label = centredLabel(caption, name + QStringLiteral("Caption"), _stats);
        setTextColor(label, theme::color::textMuted);
        cell->addWidget(value);
        cell->addWidget(label);
        return cell;
    };
    auto* statsRow = new QHBoxLayout(_stats);
    statsRow->setSpacing(0);
    // Equal stretch factors share the box's width among the three figures, whatever the length of
    // their texts.
    statsRow->addLayout(
        statCell(s.exam_result_total_score(), QStringLiteral("total"), _totalValue, _totalCaption), 1);
    statsRow->addLayout(statCell(s.exam_result_cost_time(), QStringLiteral("cost"), _costValue, _costCaption),
                        1);
    //% "错题数"
    statsRow->addLayout(
        statCell(qtTrId("exam_result_wrong_count"), QStringLiteral("wrong"), _wrongValue, _wrongCaption), 1);
    _totalValue->setText(QStringLiteral("--"));
    _costValue->setText(QString::number(costMinutes(_outcome.costSeconds)) + s.exam_result_minute());
    _wrongValue->setText(QString::number(wrongCount()));
    // The colour follows the number of wrong answers, not the result: a passed exam with one wrong
    // answer still shows this figure in the fail colour.
    setTextColor(_wrongValue, wrongCount() > 0 ? failColor() : passColor());

    //% "共 %1 题"
    const QString total = qtTrId("exam_result_question_total").arg(_outcome.questions.size());
    // The subject in the interface language (the session's own name for one without a number).
    const QString subject = ExamCandidatePanel::subjectText(_outcome.subject);
    _summary = centredLabel((subject.isEmpty() ? _outcome.subject.name : subject) + QStringLiteral(" · ") +
                                vehicleName(_outcome.vehicle, chinese) + QStringLiteral(" · ") + total,
                            QStringLiteral("summary"), _card);
    _summary->setWordWrap(true);
    setTextColor(_summary, theme::color::textSecondary);

    //% "成绩未上传，联网后自动上传"
    _uploadNotice = centredLabel(qtTrId("exam_result_not_uploaded"), QStringLiteral("uploadNotice"), _card);
    _uploadNotice->setWordWrap(true);
    setTextColor(_uploadNotice, theme::color::dangerText);

    // An exam the clock handed in says so for as long as the page shows (the notice over it goes soon).
    //% "考试时间到，已自动交卷"
    _timeUpNotice = centredLabel(qtTrId("exam_result_time_up"), QStringLiteral("timeUpNotice"), _card);
    _timeUpNotice->setWordWrap(true);
    setTextColor(_timeUpNotice, theme::color::dangerText);
    // Decided once, since the outcome does not change while the page is open.
    _timeUpNotice->setVisible(ranOutOfTime());

    // The four spacings are placeholders. applyScale gives them kCardGapUnits[0] to [3] in the
    // order they are added here, so adding, removing or moving one changes which gap gets which
    // size.
    auto* cardColumn = new QVBoxLayout(_card);
    cardColumn->setSpacing(0);
    cardColumn->addWidget(_timeUpNotice);
    cardColumn->addWidget(_pill, 0, Qt::AlignHCenter);
    cardColumn->addSpacing(1); // sized in applyScale
    cardColumn->addWidget(_scoreValue);
    cardColumn->addWidget(_scoreUnit);
    cardColumn->addSpacing(1);
    cardColumn->addWidget(_passMark);
    cardColumn->addSpacing(1);
    cardColumn->addWidget(_stats);
    cardColumn->addSpacing(1);
    cardColumn->addWidget(_summary);
    cardColumn->addWidget(_uploadNotice);
}

// The buttons under the card: retry the wrong answers (when there are any), again, home.
void ExamResultPage::buildButtons() {
    const S& s = S::current();
    // Builds a button from a look, an optional icon and a click action. An icon given in `icon`
    // wins over the replay icon; with neither, the button has its label only.
    auto makeButton = [this](const QString& text, const QString& name, const ButtonLook& look,
                             std::optional<ResultIcon> icon, bool replayIcon, std::function<void()> onClick) {
        auto* inner = new QWidget;
        // Clicks must reach the TapButton around this widget, not the label or icon inside it.
        inner->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        // This stretch and the one after the label keep icon and label together in the middle of a
        // wide button.
        row->addStretch(1);
        if (icon)
            row->addWidget(new ResultIconView(*icon, look.text, inner));
        else if (replayIcon)
            row->addWidget(new IconView(IconView::Kind::replay, look.text, inner));
        auto* label = centredLabel(text, name + QStringLiteral("Label"), inner);
        setTextColor(label, look.text);
        row->addWidget(label);
        row->addStretch(1);
        _buttonLabels << label;
        auto* button = new TapButton(inner, std::move(onClick), _column);
        button->setObjectName(name);
        button->setAccessibleName(text);
        // The frame's width and radius depend on the factor, so the decoration is not made here:
        // applyScale reads both colours back under these same property names.
        button->setProperty("background", look.background);
        button->setProperty("border", look.border);
        return button;
    };
    // With no wrong ids the button is not made and _retry stays null, so code that uses it has to
    // test it first.
    if (!_outcome.wrongIds.isEmpty())
        //% "本次考试错题重练"
        _retry = makeButton(qtTrId("exam_result_retry_wrong"), QStringLiteral("retryButton"),
                            {failColor(), Qt::transparent, theme::color::onPrimary}, std::nullopt, true,
                            [this] { handleRetryWrongThisExam(); });
    _restart = makeButton(s.exam_result_restart(), QStringLiteral("restartButton"),
                          {theme::color::surface, theme::color::primary, theme::color::primary}, std::nullopt,
                          false, [this] { handleRestart(); });
    _home = makeButton(s.exam_result_go_back(), QStringLiteral("homeButton"),
                       {passColor(), Qt::transparent, theme::color::onPrimary}, ResultIcon::home, false,
                       [this] { goHome(); });
    if (_retry) {
        //% "只练习本次考试答错的题"
        _retry->setAccessibleDescription(qtTrId("exam_result_retry_description"));
    }
    //% "清空答案，用同一套试卷重新计时考试"
    _restart->setAccessibleDescription(qtTrId("exam_result_restart_description"));
    //% "回到开始考试前的页面"
    _home->setAccessibleDescription(qtTrId("exam_result_home_description"));

    // applyScale sizes the first spacing in this layout as the gap between card and buttons, and
    // the later one as the gap between buttons. That holds with or without the retry button, as
    // the first spacing comes straight after the card.
    auto* column = new QVBoxLayout(_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_card);
    column->addSpacing(1);
    if (_retry) {
        column->addWidget(_retry);
        column->addSpacing(1);
    }
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(0);
    buttonRow->addWidget(_restart, 1);
    buttonRow->addSpacing(1);
    buttonRow->addWidget(_home, 1);
    column->addLayout(buttonRow);
}

// With 45 minutes the limit is 2700 seconds: 2699 used gives false, 2700 gives true. A negative
// number of minutes counts as 0, so any cost from 0 up then counts as the full time.
bool ExamResultPage::ranOutOfTime() const {
    return _outcome.costSeconds >= qMax(0, _outcome.setting.examMinutes) * 60;
}

// The member is declared as a plain QWidget, but buildCard makes it a StatusPill, which is what
// the static casts in this class rely on.
QString ExamResultPage::statusText() const {
    return static_cast<StatusPill*>(_pill)->text();
}

QColor ExamResultPage::statusColor() const {
    return static_cast<StatusPill*>(_pill)->color();
}

// ---------------------------------------------------------------- the score

void ExamResultPage::computeScore() {
    if (_navigating)
        return; // on its way out: nothing more to show
    // Must be stored before the two refresh calls below, because both read _score to choose what
    // to show.
    _score = scoreExam(_outcome.questions, _outcome.setting);
    debugPrint(QStringLiteral("【考试结果页】得分 ") + QString::number(_score->score) + QLatin1Char('/') +
               QString::number(_score->total) + QStringLiteral("，及格线 ") +
               QString::number(_score->passMark));
    _scoreValue->setText(QString::number(_score->score));
    _totalValue->setText(QString::number(_score->total));
    _passMark->setText(qtTrId("exam_result_pass_mark").arg(_score->passMark));
    refreshStatus();
    refreshUploadNotice();
    // Sent last, so a listener finds the labels, the pill and the notice already up to date.
    emit scored();
}

void ExamResultPage::refreshStatus() {
    const S& s = S::current();
    auto* pill = static_cast<StatusPill*>(_pill);
    if (!_score)
        //% "正在统计…"
        pill->setStatus(ResultIcon::hourglass, qtTrId("exam_result_computing"), passColor());
    else if (_score->passed)
        pill->setStatus(ResultIcon::check, s.exam_result_passed(), passColor());
    else
        pill->setStatus(ResultIcon::cancel, s.exam_result_not_passed(), failColor());
    // The score takes the pill's colour, so this has to follow setStatus. The "--" shown before
    // scoring is coloured the same way.
    setTextColor(_scoreValue, pill->color());
}

// isHidden tells whether the label itself was hidden, so the answer is right even while the page
// is not on screen; isVisible would be false then.
bool ExamResultPage::showsUploadNotice() const {
    return !_uploadNotice->isHidden();
}

// The notice needs a score, a log id, a live StudyLists and a log still pending there. If the logs
// are sent before the score is ready the notice stays hidden, and computeScore asks again.
void ExamResultPage::refreshUploadNotice() {
    const bool waiting =
        _score && !_outcome.logId.isEmpty() && _lists && _lists->isExamLogPending(_outcome.logId);
    _uploadNotice->setHidden(!waiting);
}

// ---------------------------------------------------------------- the ways on

bool ExamResultPage::beginNavigation() {
    // The first of two quick taps wins. The flag is not cleared again, so call this only when the
    // page is really about to be left; from then on mayReapplyScale also refuses.
    if (_navigating || !Navigator::isShown(this))
        return false;
    _navigating = true;
    return true;
}

void ExamResultPage::handleRetryWrongThisExam() {
    // Tests the same conditions as beginNavigation but leaves the flag alone, because the list may
    // still turn out empty and the page must then go on working.
    if (_navigating || !Navigator::isShown(this))
        return;
    const QSet<int> wrong(_outcome.wrongIds.begin(), _outcome.wrongIds.end());
    auto questions = std::make_shared<QuestionList>();
    for (const QuestionModel& question : _outcome.questions) {
        // A question without an id cannot be matched to the wrong ids and is left out. The rest
        // keep the order of the paper.
        if (!question.id || !wrong.contains(*question.id))
            continue;
        // Works on a copy, so the outcome held by this page keeps the answers as they were given.
        QuestionModel fresh = question;
        fresh.userAnswer.clear();
        fresh.isSubmitted = false;
        questions->append(std::move(fresh));
    }
    if (questions->isEmpty()) {
        //% "本次考试没有错题"
        showToast(this, qtTrId("exam_result_no_wrong"));
        // Returns before beginNavigation, so the other buttons still respond after the toast.
        return;
    }
    if (!beginNavigation())
        return;
    // Put back before the next page opens, so that page starts from the factor this one found and
    // not from this page's own.
    restoreScale();
    runDetached(routes::openPractice(this, StudySession::wrongRetry, _outcome.subject, _outcome.vehicle,
                                     std::move(questions), true));
}

void ExamResultPage::handleRestart() {
    if (!beginNavigation())
        return;
    // A copy again: only the answers and submitted marks are cleared, while the questions, their
    // order and the exam setting go on unchanged.
    QuestionList questions = _outcome.questions;
    for (QuestionModel& question : questions) {
        question.userAnswer.clear();
        question.isSubmitted = false;
    }
    restoreScale();
    runDetached(routes::openExam(this, _outcome.subject, _outcome.vehicle, _outcome.setting,
                                 std::move(questions), true));
}

void ExamResultPage::goHome() {
    if (!beginNavigation())
        return;
    restoreScale();
    Navigator::popPage(this);
}

// ---------------------------------------------------------------- scale

void ExamResultPage::onReplacedPageGone() {
    // The replaced page has put back the factor it found (the one of the screen that started the exam):
    // that is the one to restore when this page goes, and this page's own factor goes on.
    if (isScaleRestored())
        return;
    // Suppose the start screen used 1.0, the exam page 1.5 and this page 2.0. This page first
    // saved 1.5, the exam page's factor; once that page is deleted the global factor reads 1.0,
    // and 1.0 is the one to save.
    const double now = globalScale();
    const std::optional<double> applied = appliedScale();
    if (!applied) {
        setSavedScale(now); // set before this page's first frame: its own factor comes after
        return;
    }
    // The global factor is still this page's own, so nothing was put back over it. Saving it would
    // make the page restore its own factor when it closes.
    if (now == *applied)
        return;
    setSavedScale(now);
    // The old page's deletion has overwritten the factor in use, so it is applied again and the
    // parts are resized. When another page is in front only the saved factor changes.
    if (Navigator::isShown(this) && reapplyScale())
        applyScale();
}

double ExamResultPage::fitUnits(QSizeF window) {
    if (window.width() <= 0 || window.height() <= 0)
        return kUnitScale;
    // The tighter direction decides: 1920 × 1080 gives 3.43 by width and 2.84 by height, so 2.84.
    const double fit = qMin(window.width() / kDesignWidthUnits, window.height() / kDesignHeightUnits);
    // A 400 × 300 window would give 0.71 and is held at 1.0, where the content scrolls instead of
    // shrinking further; 2560 × 1440 would give 3.79 and is held at 3.6.
    return std::clamp(fit, 1.0, 3.6);
}

double ExamResultPage::fitUnitsNow() {
    const ScreenUtil& screen = ScreenUtil::getInstance();
    return fitUnits(QSizeF(screen.width, screen.height));
}

double ExamResultPage::windowUnits() const {
    return fitUnitsNow();
}

void ExamResultPage::onBecameCurrent() {
    // Pushed over a page that stays (not replacing it): that page's deletion is no sign of anything.
    if (Navigator* nav = Navigator::of(this); nav && _replaced && nav->pages().contains(_replaced)) {
        // Drops the connection made in the constructor. Left in place, a later deletion of that
        // page would replace the saved factor with whatever is in force at that moment.
        disconnect(_replaced, nullptr, this, nullptr);
        _replaced = nullptr;
    }
}

bool ExamResultPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _scroll->viewport() && event->type() == QEvent::Resize)
        fitColumn();
    // The resize is only observed: it still goes on to the base class and the viewport.
    return ScaledPage::eventFilter(watched, event);
}

void ExamResultPage::fitColumn() {
    // The column keeps to kCardMaxWidthUnits, centred, with a margin all round.
    const int margin = theme::scaled(kPageMarginUnits);
    const int width = _scroll->viewport()->width();
    // With a margin of 32 and a widest column of 1040, a viewport of 1400 gives a column of 1040
    // and sides of 180; a viewport of 600 gives 536 and sides of 32.
    const int column = qMin(width - 2 * margin, theme::scaled(kCardMaxWidthUnits));
    const int side = qMax(margin, (width - column) / 2);
    // The width is set through the margins of the outer layout, so the column itself needs no
    // fixed width.
    _scroll->widget()->layout()->setContentsMargins(side, margin, side, margin);
}

// Needs all three build steps done, as it reaches into their layouts. Each size is worked out
// afresh from design units, so running it again with another factor does not add up.
void ExamResultPage::applyScale() {
    static_cast<StatusPill*>(_pill)->applyScale();
    _scoreValue->setFont(theme::font(_scoreValue, kScoreFontUnits, QFont::Bold));
    // Digits only: the line need not hold the Chinese font's tall ascent and descent.
    _scoreValue->setFixedHeight(qRound(_scoreValue->font().pixelSize() * 1.15));
    _scoreUnit->setFont(theme::font(_scoreUnit, kScoreUnitFontUnits));
    _passMark->setFont(theme::font(_passMark, kPassMarkFontUnits));
    for (QLabel* value : {_totalValue, _costValue, _wrongValue})
        value->setFont(theme::font(value, kStatValueFontUnits, QFont::Bold));
    for (QLabel* caption : {_totalCaption, _costCaption, _wrongCaption})
        caption->setFont(theme::font(caption, kStatCaptionFontUnits));
    _summary->setFont(theme::font(_summary, kSummaryFontUnits));
    _timeUpNotice->setFont(theme::font(_timeUpNotice, kTimeUpFontUnits, QFont::Bold));
    _timeUpNotice->setContentsMargins(0, 0, 0, theme::scaled(6));
    _uploadNotice->setFont(theme::font(_uploadNotice, kSummaryFontUnits));

    const int pad = theme::scaled(kCardPaddingUnits);
    auto* card = static_cast<QVBoxLayout*>(_card->layout());
    card->setContentsMargins(pad, pad, pad, pad);
    int gap = 0;
    // The spacers are told apart only by their order. The limit of 4 keeps the index inside the
    // gaps meant for this card.
    for (int i = 0; i < card->count() && gap < 4; ++i)
        if (QSpacerItem* spacer = card->itemAt(i)->spacerItem())
            spacer->changeSize(0, qMax(0, theme::scaled(kCardGapUnits[gap++])), QSizePolicy::Minimum,
                               QSizePolicy::Fixed);
    const int statPad = theme::scaled(kStatPaddingUnits);
    _stats->layout()->setContentsMargins(statPad, statPad, statPad, statPad);

    auto* column = static_cast<QVBoxLayout*>(_column->layout());
    bool first = true;
    for (int i = 0; i < column->count(); ++i)
        if (QSpacerItem* spacer = column->itemAt(i)->spacerItem()) {
            spacer->changeSize(0, theme::scaled(first ? kCardToButtonsUnits : kButtonGapUnits),
                               QSizePolicy::Minimum, QSizePolicy::Fixed);
            first = false;
        }
    // The gap between the two lower buttons sits in a nested row, which the loop above does not
    // enter, and it is a width rather than a height.
    for (int i = 0; i < column->count(); ++i)
        if (auto* row = qobject_cast<QHBoxLayout*>(column->itemAt(i)->layout()))
            for (int j = 0; j < row->count(); ++j)
                if (QSpacerItem* spacer = row->itemAt(j)->spacerItem())
                    spacer->changeSize(theme::scaled(kButtonGapUnits), 0, QSizePolicy::Fixed,
                                       QSizePolicy::Minimum);

    const int radius = theme::scaled(8);
    // At least one pixel, so the outline does not vanish at a small factor.
    const int border = qMax(1, theme::scaled(0.75));
    QList<TapButton*> buttons{_restart, _home};
    if (_retry)
        buttons.prepend(_retry);
    for (TapButton* button : buttons) {
        const QColor background = button->property("background").value<QColor>();
        const QColor edge = button->property("border").value<QColor>();
        // A transparent edge has alpha 0 and so gets a width of 0; of the three buttons only the
        // restart button draws an outline.
        button->setNormalDecoration(FrameDecoration{edge, edge.alpha() ? border : 0, radius, background});
        // Focus changes the frame but keeps the button's own background. The frame's width of 3 is
        // in pixels and does not follow the factor.
        button->setFocusedDecoration(
            FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, 3, radius, background});
        button->setFixedHeight(theme::scaled(ExamResultPage::kButtonHeightUnits));
        button->child()->layout()->setSpacing(theme::scaled(6));
        // The search also finds the text label, which matches neither cast and is passed over; its
        // font is set below through _buttonLabels.
        for (QWidget* icon : button->child()->findChildren<QWidget*>()) {
            if (auto* view = dynamic_cast<ResultIconView*>(icon))
                view->setSide(theme::scaled(kButtonIconUnits));
            else if (auto* replay = qobject_cast<IconView*>(icon))
                replay->setSide(theme::scaled(kButtonIconUnits));
        }
    }
    for (QLabel* label : _buttonLabels)
        label->setFont(theme::font(label, kButtonFontUnits, QFont::Bold));

    // Sizes set while the page was still hidden did not reach the layouts' cached size hints: measure
    // everything again.
    for (QWidget* w : _content->findChildren<QWidget*>())
        w->updateGeometry();
    // The spacers need this too: changeSize alone does not make a layout work out its sizes again.
    for (QLayout* layout : _content->findChildren<QLayout*>())
        layout->invalidate();
    // The margin and the widest column depend on the factor, which can change without the viewport
    // being resized, so the event filter alone would not be enough.
    fitColumn();
}

// ---------------------------------------------------------------- keyboard and drawing

void ExamResultPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // The system back is refused: the page is left through its buttons only.
        event->accept();
        // An accepted key event stops here; an ignored one would travel on to the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}

void ExamResultPage::paintEvent(QPaintEvent*) {
    // Uses the same colour as the scroller's background, so no edge shows between the page and its
    // content.
    QPainter(this).fillRect(rect(), theme::color::pageBackground);
}
