/*
 * Shows a learner's progress for one subject or special bank as a column of cards: estimate, mock
 * exams and categories. Choosing a bank runs start(), which drops the old data and draws from what
 * is stored locally, then starts the loaders for bank sizes and server logs. Each loader stores
 * its result and calls reload(), which recomputes the data and, once the page is ready, has
 * rebuild() replace the cards. A generation number, raised by each start(), lets late answers for
 * an earlier bank be dropped. Sizes are kept apart from content: builders register sizing
 * functions, and applyScale() runs them again for a new factor.
 */
#include "progress/progress_page.h"

#include "domain/vehicle_rules.h"
#include "generated/intl/l10n.h"
#include "models/study_mode.h"
#include "provider/config_provider.h"
#include "question_views/question_header_bar.h"
#include "services/question_service.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "widgets/navigator.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScatterSeries>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>
#include <vector>

namespace {
// Both sizes are in design units and go through theme::scaled() before use. The card width is an
// upper limit; applyScale() narrows the cards on a small page.
constexpr double kCardWidthUnits = 560;
constexpr double kChartHeightUnits = 120;

QString message(const char* key) {
    return S::current().text(QString::fromLatin1(key));
}

bool isChinese() {
    const ConfigProvider* config = Registry::find<ConfigProvider>();
    // Without a registered configuration the page counts as Chinese, which decides both the
    // vehicle name shown and the left-to-right layout.
    return !config || config->isChinese();
}

// The bank selector: a rounded field in the theme's colours, its list in the same colours.
QString selectorStyle(int radius, int padding) {
    using namespace theme;
    // The five-argument arg() fills %1 to %5 in one go, and each later call fills the lowest
    // number left: radius %6, padding %7, arrow area %8. Keep the numbering when adding a
    // placeholder. A padding of 12 gives an arrow area 36 px wide.
    return QStringLiteral("QComboBox { background: %1; color: %2; border: 1px solid %3; border-radius: %6px;"
                          " padding: 0 %7px; }"
                          "QComboBox::drop-down { border: none; background: transparent; width: %8px; }"
                          "QComboBox:focus { border: 2px solid %4; }"
                          "QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3;"
                          " selection-background-color: %5; selection-color: %2; outline: none; }")
        .arg(css(color::surface), css(color::text), css(color::outline), css(color::primary),
             css(color::menuHighlight))
        .arg(radius)
        .arg(padding)
        .arg(padding * 3);
}

// The bank selector with its arrow drawn in the theme's text colour at the trailing end (a styled combo
// box draws none of its own).
class BankSelector : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        // The base class paints first, so the arrow lands on top of the styled field.
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The arrow follows the height of the field: at 34 px it is about 7.5 px wide and centred
        // 13.6 px from the trailing edge, which is the left one in a right-to-left layout.
        const qreal size = qMax(6.0, height() * 0.22);
        const qreal margin = height() * 0.4;
        const qreal x = layoutDirection() == Qt::RightToLeft ? margin : width() - margin;
        const qreal y = height() / 2.0;
        QPainterPath arrow;
        arrow.moveTo(x - size / 2, y - size / 4);
        arrow.lineTo(x + size / 2, y - size / 4);
        arrow.lineTo(x, y + size / 3);
        arrow.closeSubpath();
        p.fillPath(arrow, theme::color::textSecondary);
    }
};

QFont axisFont(const QWidget* w) {
    return theme::font(w, 8);
}
} // namespace

// Runs `size` now and again whenever the page is laid out for another factor.
void ProgressPage::sized(std::function<void()> size) {
    size();
    // The stored functions hold raw pointers to widgets, layouts and chart parts, so the list has
    // to be emptied before those objects are gone; rebuild() does that.
    _sizers.push_back(std::move(size));
}

QLabel* ProgressPage::textLabel(const QString& text, double units, const QColor& colour, QWidget* parent,
                                QFont::Weight weight) {
    auto* label = new QLabel(text, parent);
    // Plain text keeps names and messages from being read as rich text if they contain markup
    // characters.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(theme::css(colour)));
    sized([label, parent, units, weight] { label->setFont(theme::font(parent, units, weight)); });
    return label;
}

// A white rounded card with a title.
QWidget* ProgressPage::card(const QString& objectName, const QString& title, QWidget* parent,
                            QVBoxLayout** body) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(objectName);
    frame->setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(frame);
    // The style names the card by its object name because labels are QFrames too: a bare QFrame
    // rule would give each label inside the card its own background and rounded corners.
    sized([frame, column, objectName] {
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: %3px; }")
                                 .arg(objectName, theme::css(theme::color::surface))
                                 .arg(theme::scaled(8)));
        const int padding = theme::scaled(12);
        column->setContentsMargins(padding, padding, padding, padding);
        column->setSpacing(theme::scaled(6));
    });
    // The title is the first row of the column. The caller gets the same layout through `body` and
    // adds its rows below.
    if (!title.isEmpty())
        column->addWidget(textLabel(title, 12, theme::color::text, frame, QFont::Bold));
    *body = column;
    return frame;
}

QChartView* ProgressPage::chartView(QChart* chart, QWidget* parent) {
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    // The view takes ownership of the chart, so deleting the card that holds the view frees the
    // chart with its series and axes.
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setStyleSheet(QStringLiteral("background: transparent;"));
    view->setFocusPolicy(Qt::NoFocus);
    view->viewport()->setFocusPolicy(Qt::NoFocus); // a picture, not a control
    sized([view] { view->setFixedHeight(theme::scaled(kChartHeightUnits)); });
    return view;
}

ProgressPage::ProgressPage(SubjectType subject, VehicleType vehicle, QWidget* parent)
    : ScaledPage(Rules::followWindow(kUnitScale, QStringLiteral("【学习记录】")), parent),
      _subject(std::move(subject)), _vehicle(std::move(vehicle)) {
    setObjectName(QStringLiteral("progressPage"));
    setAccessibleName(message("progress_title"));
    setFocusPolicy(Qt::StrongFocus);

    _content = new QWidget;
    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString vehicleName = isChinese() ? _vehicle.name.value_or(QString())
                                            : _vehicle.ugName.value_or(_vehicle.name.value_or(QString()));
    _header = new QuestionHeaderBar(message("progress_title"), vehicleName, _content);
    connect(_header, &QuestionHeaderBar::backClicked, this, &ProgressPage::leave);
    column->addWidget(_header);
    _selector = new BankSelector(_content);
    _selector->setObjectName(QStringLiteral("subjectSelector"));
    _selector->setAccessibleName(qtTrId("dialog_title_choose_bank"));
    int shown = 0;
    const QList<SubjectType> choices = selectableSubjects();
    for (int i = 0; i < choices.size(); ++i) {
        // Entries carry no data of their own; an index is turned back into a subject through
        // selectableSubjects(), so both places depend on that list keeping its order.
        _selector->addItem(choices[i].name);
        if (choices[i].recordScope() == _subject.recordScope())
            shown = i;
    }
    _selector->setCurrentIndex(shown);
    // `activated` comes from a choice by the user, not from setCurrentIndex(), so showSubject()
    // can move the selector without being called again.
    connect(_selector, &QComboBox::activated, this, [this](int index) {
        const QList<SubjectType> choices = selectableSubjects();
        if (index >= 0 && index < choices.size())
            showSubject(choices[index]);
    });
    _selectorRow = new QHBoxLayout;
    _selectorRow->addStretch();
    _selectorRow->addWidget(_selector);
    _selectorRow->addStretch();
    column->addLayout(_selectorRow);
    auto* scroll = new QScrollArea(_content);
    _scroll = scroll;
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAccessibleName(message("progress_title"));
    // A thin bar in the theme, no arrows, no light track in the dark theme.
    scroll->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"
                       "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
                       "QScrollBar::add-line, QScrollBar::sub-line { height: 0; border: none; }"
                       "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }")
            .arg(theme::css(theme::color::scrollHandle)));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    QPalette background = scroll->viewport()->palette();
    background.setColor(QPalette::Window, theme::color::pageBackground);
    scroll->viewport()->setPalette(background);
    scroll->viewport()->setAutoFillBackground(true);
    _cards = new QWidget;
    _cardsLayout = new QVBoxLayout(_cards);
    scroll->setWidget(_cards);
    column->addWidget(scroll, 1);
    _content->setLayoutDirection(isChinese() ? Qt::LeftToRight : Qt::RightToLeft);

    setDelayedContent(_content);

    // Comes last because a rebuild reached from here uses the header, the selector and the cards
    // layout.
    start();
}

QList<SubjectType> ProgressPage::selectableSubjects() {
    QList<SubjectType> subjects;
    // The ordinary subjects come first, and only those numbered 1 and 4 are offered; the three
    // special banks follow.
    for (const SubjectType& subject : getSubjectTypeList())
        if (subject.exam == QLatin1String("1") || subject.exam == QLatin1String("4"))
            subjects << subject;
    for (StudyMode mode : {StudyMode::fullScore, StudyMode::licenseRestore, StudyMode::threeAbility})
        subjects << SubjectType::specialBank(questionBankOf(mode), studyModeTitle(mode));
    return subjects;
}

void ProgressPage::showSubject(const SubjectType& subject) {
    // Banks are compared by record scope, the key their history is stored under. Choosing the
    // current one again returns here and keeps the data already loaded.
    if (subject.recordScope() == _subject.recordScope())
        return;
    _subject = subject;
    // The selector is set as well, since the change may come from a caller other than the selector
    // itself.
    const QList<SubjectType> choices = selectableSubjects();
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].recordScope() == _subject.recordScope())
            _selector->setCurrentIndex(i);
    start();
}

void ProgressPage::start() {
    // Raising the number makes results still under way for the previous bank stale; the loaders
    // compare their copy with it after each wait.
    const quint64 generation = ++_generation;
    if (isSpecialBank()) {
        // The special banks' mock exams are marked out of 100 (the three-ability test 20 × 5); a log
        // from the server is judged against that.
        _paperQuestions = 0;
        _paperTotal = 100;
    } else {
        const QList<ExamSettingModel> settings = vehicle_rules::rebuildExamSettings(_vehicle);
        // The first setting is used for subject 1 and the second for subject 4. value() returns a
        // default model rather than failing if the list is shorter.
        const ExamSettingModel paper = settings.value(_subject.exam == QLatin1String("4") ? 1 : 0);
        _paperQuestions = paper.singleChoiceCount + paper.trueFalseCount + paper.multipleChoiceCount;
        _paperTotal = paper.totalScore();
    }
    // All three belong to the previous bank. An empty `_tallies` is also what makes reload() read
    // the study history again.
    _bankTotals.clear();
    _tallies.reset();
    _serverExams.reset();
    // A special bank has no categories to size.
    _totalsDone = isSpecialBank();
    _serverExamsDone = false;
    // The local data is put together before any request starts, so a slow or absent server does
    // not hold it back.
    reload();
    // The requests wait for the next turn of the event loop. If the bank changes twice before
    // that, the first timer finds an older number and starts nothing; if the page is destroyed,
    // the timer is dropped with it.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != _generation)
            return;
        if (!isSpecialBank())
            runDetached(loadBankTotals(generation));
        runDetached(loadServerExams(generation));
    });
}

ProgressPage::~ProgressPage() = default;

void ProgressPage::applyScale() {
    _header->applyScale();
    const int margin = theme::scaled(12);
    _cardsLayout->setContentsMargins(margin, margin, margin, margin);
    _cardsLayout->setSpacing(theme::scaled(10));
    _selector->setFont(theme::font(this, 12));
    _selector->setStyleSheet(selectorStyle(theme::scaled(8), theme::scaled(12)));
    _selector->setMinimumWidth(theme::scaled(200));
    _selector->setMinimumHeight(theme::scaled(34));
    _selectorRow->setContentsMargins(0, theme::scaled(8), 0, 0);
    // Room is kept for the scroller's vertical bar, whether it shows or not (it comes as the cards fill in).
    const int room = this->width() - (_scroll ? _scroll->verticalScrollBar()->sizeHint().width() : 0);
    // At factor 1 on a page 500 wide with a 10 px bar, 490 less two margins of 12 leaves 466,
    // which is below 560 and is used. The lower bound of 1 keeps the width positive on a page
    // narrower than its margins.
    const int width = qMin(theme::scaled(kCardWidthUnits), qMax(1, room - 2 * margin));
    for (QWidget* card : _cardList)
        card->setFixedWidth(width);
    // The functions were registered while the current cards were built, so this resizes fonts,
    // paddings, chart heights and pens without building the cards again.
    for (const std::function<void()>& size : _sizers)
        size();
}

QCoro::Task<void> ProgressPage::loadBankTotals(quint64 generation) {
    // The page can be destroyed while a request is awaited. `self` then turns null, and it has to
    // be tested before `_generation`, which is itself a member of the page.
    QPointer<ProgressPage> self(this);
    // All six at once; a category whose size cannot be read stays unknown.
    std::vector<QCoro::Task<int>> requests;
    // The tasks start as they are created, so the requests overlap even though the loop below
    // awaits them one after another.
    for (const progress::Category& c : progress::kCategories)
        requests.push_back(loadCategoryQuestionTotal(_subject, _vehicle, c.categoryId));
    // Collected locally and stored in one step at the end, so the page is rebuilt once and not for
    // each category.
    QMap<int, int> totals;
    for (size_t i = 0; i < requests.size(); ++i) {
        try {
            const int total = co_await std::move(requests[i]);
            if (!self || generation != _generation)
                co_return;
            totals.insert(progress::kCategories[i].categoryId, total);
        } catch (const std::exception& e) {
            // The same test is needed on the failure path, as an exception also arrives after a
            // wait. A failed category simply has no entry in the map, and the loop goes on with
            // the next.
            if (!self || generation != _generation)
                co_return;
            debugPrint(QStringLiteral("【学习记录】题库分类数量读取失败: ") + QString::fromUtf8(e.what()));
        }
    }
    _bankTotals = totals;
    _totalsDone = true;
    reload();
}

QCoro::Task<void> ProgressPage::loadServerExams(quint64 generation) {
    QPointer<ProgressPage> self(this);
    try {
        QList<ServerExamLog> logs = co_await loadServerExamLogs(_subject, _vehicle);
        if (!self || generation != _generation)
            co_return;
        // Set only on success. After a failure the optional stays empty and reload() skips the
        // merge.
        _serverExams = std::move(logs);
    } catch (const std::exception& e) {
        if (!self || generation != _generation)
            co_return;
        // An older server without the exam logs, or none reachable: the exams stored here are the history.
        debugPrint(QStringLiteral("【学习记录】服务器考试记录读取失败，只显示本机记录: ") +
                   QString::fromUtf8(e.what()));
    }
    // Reached after success and failure alike: the flag says that the attempt has ended, not that
    // logs were received.
    _serverExamsDone = true;
    reload();
}

void ProgressPage::reload() {
    const int vehicleId = _vehicle.id.value_or(0);
    // The history is read once: nothing is answered while the page is shown, and the bank's sizes and the
    // server's logs arriving later change only the rest.
    if (!_tallies) {
        StudyHistory& history = StudyHistory::current();
        history.flush(); // the answers just given count
        _tallies = history.categoryTallies(_subject.recordScope(), vehicleId);
    }
    // Unlike the tallies, the local exams are read afresh on each reload, and the merge starts
    // from that unmerged list, so server logs are not added twice.
    QList<ExamPoint> exams = localExamHistory(_subject.recordScope(), vehicleId);
    if (_serverExams)
        exams = mergeExamHistory(exams, *_serverExams, _paperTotal);
    _data = buildProgress(*_tallies, exams, _bankTotals, _paperQuestions, _paperTotal);
    // Before the page is ready only `_data` is brought up to date; no cards are built.
    if (isReady())
        rebuild();
}

void ProgressPage::rebuild() {
    // The cards are built afresh for new data; a new factor only sizes them again (applyScale).
    while (QLayoutItem* item = _cardsLayout->takeAt(0)) {
        // Taking an item out of the layout does not delete its widget, so both are released here.
        // The widget goes through deleteLater() because events for it may still be pending; the
        // closing stretch has no widget.
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // The old widgets live on until the event loop deletes them, but nothing may size or read them
    // from here on, so the sizing functions and the pointers below are dropped at once.
    _sizers.clear();
    _cardList.clear();
    _estimate = _verdict = _passRate = nullptr;
    _examChart = _categoryChart = nullptr;
    _estimateCard = nullptr;
    // The estimate and the category card rest on the ordinary bank's categories, so a special bank
    // shows its exams alone.
    if (isSpecialBank()) {
        _cardList = {buildExamCard()};
    } else {
        _estimateCard = buildEstimateCard();
        _cardList = {_estimateCard, buildExamCard(), buildCategoryCard()};
    }
    for (QWidget* card : _cardList)
        _cardsLayout->addWidget(card, 0, Qt::AlignHCenter);
    _cardsLayout->addStretch(1);
    // The new cards have no width yet. This sets it and runs the sizing functions once more, so
    // that listeners of refreshed() find a finished layout.
    applyScale();
    emit refreshed();
}

// The estimate and its verdict.
QWidget* ProgressPage::buildEstimateCard() {
    QVBoxLayout* body = nullptr;
    QWidget* estimateCard = card(QStringLiteral("estimateCard"), message("progress_estimate"), _cards, &body);
    const ReadinessEstimate& r = _data.readiness;
    // Without a known estimate `_estimate` stays null and the card holds just the verdict line. A
    // score of 92.4 with bounds 85.6 and 96.2 reads as 92 and (86 – 96).
    if (r.known) {
        _estimate =
            textLabel(QStringLiteral("%1 %2  (%3 – %4)")
                          .arg(qRound(r.score))
                          .arg(S::current().exam_result_score().trimmed())
                          .arg(qRound(r.low))
                          .arg(qRound(r.high)),
                      20, r.ready ? theme::color::tallyRight : theme::color::text, estimateCard, QFont::Bold);
        _verdict = textLabel(r.ready ? message("progress_ready")
                                     : message("progress_not_ready") + QStringLiteral(" · ") +
                                           message("progress_pass_line") + QLatin1Char(' ') +
                                           QString::number(r.passMark),
                             11, r.ready ? theme::color::tallyRight : theme::color::collected, estimateCard);
    } else {
        _verdict = textLabel(message("progress_no_estimate"), 11, theme::color::textSecondary, estimateCard);
    }
    _verdict->setObjectName(QStringLiteral("verdict"));
    if (_estimate) {
        _estimate->setObjectName(QStringLiteral("estimate"));
        body->addWidget(_estimate);
    }
    body->addWidget(_verdict);
    return estimateCard;
}

// The mock exams over time, with the recent pass rate.
QWidget* ProgressPage::buildExamCard() {
    QVBoxLayout* body = nullptr;
    QWidget* examCard = card(QStringLiteral("examCard"), message("progress_scores"), _cards, &body);
    if (_data.exams.isEmpty()) {
        body->addWidget(textLabel(message("progress_no_exam"), 11, theme::color::textSecondary, examCard));
    } else {
        // Seven passes in nine exams give 77.8, shown as 78% with 7/9 beside it.
        const int rate = _data.recentCount > 0 ? qRound(100.0 * _data.recentPassed / _data.recentCount) : 0;
        _passRate = textLabel(QStringLiteral("%1：%2%（%3/%4）")
                                  .arg(message("progress_recent_pass_rate"))
                                  .arg(rate)
                                  .arg(_data.recentPassed)
                                  .arg(_data.recentCount),
                              10, theme::color::textSecondary, examCard);
        _passRate->setObjectName(QStringLiteral("passRate"));
        body->addWidget(_passRate);
        QChart* chart = buildExamChart();
        _examChart = chartView(chart, examCard);
        _examChart->setObjectName(QStringLiteral("examChart"));
        body->addWidget(_examChart);
    }
    return examCard;
}

// The scores of the mock exams as a line over the pass line.
QChart* ProgressPage::buildExamChart() {
    auto* chart = new QChart;
    auto* scores = new QLineSeries(chart);
    auto* dots = new QScatterSeries(chart);
    auto* passLine = new QLineSeries(chart);
    // The axis reaches at least 100 and grows if a paper has a higher full mark, so no score
    // within its full mark is cut off.
    int top = 100;
    for (int i = 0; i < _data.exams.size(); ++i) {
        const ExamPoint& e = _data.exams[i];
        // The horizontal position is the exam's place in the history, not its date, so exams are
        // evenly spaced however far apart they were taken. The dots make a single exam visible,
        // which a line of one point would not.
        scores->append(i + 1, e.score);
        dots->append(i + 1, e.score);
        top = qMax(top, e.total);
    }
    // 90 stands in when the estimate gives no pass mark.
    const int pass = _data.readiness.passMark > 0 ? _data.readiness.passMark : 90;
    passLine->append(0.5, pass);
    // The line spans the whole axis, half a step beyond the first and last exam: from 0.5 to 3.5
    // for three exams.
    passLine->append(_data.exams.size() + 0.5, pass);
    dots->setColor(theme::color::primary);
    dots->setBorderColor(theme::color::primary);
    sized([scores, dots, passLine] {
        scores->setPen(QPen(theme::color::primary, theme::scaled(1.5)));
        dots->setMarkerSize(theme::scaled(5));
        QPen dashed(theme::color::tallyWrong, theme::scaled(1));
        dashed.setStyle(Qt::DashLine);
        passLine->setPen(dashed);
    });
    // The pass line is added first and the dots last, so the scores are drawn over it and the dots
    // over their line.
    chart->addSeries(passLine);
    chart->addSeries(scores);
    chart->addSeries(dots);
    auto* x = new QValueAxis(chart);
    x->setRange(0.5, _data.exams.size() + 0.5);
    x->setLabelFormat(QStringLiteral("%d"));
    // Up to ten exams each get a column of their own: three exams give four ticks, at 0.5, 1.5,
    // 2.5 and 3.5, with the dots midway between them. Beyond ten the count stays at 11 and the
    // columns hold several exams.
    x->setTickCount(qMin(int(_data.exams.size()), 10) + 1);
    x->setLabelsVisible(false);
    auto* y = new QValueAxis(chart);
    y->setRange(0, top);
    y->setTickCount(6);
    y->setLabelFormat(QStringLiteral("%d"));
    for (QValueAxis* axis : {x, y}) {
        sized([this, axis] { axis->setLabelsFont(axisFont(this)); });
        axis->setGridLineColor(theme::color::outline);
        // Labels and lines in the theme (the chart's own are for a light ground).
        axis->setLabelsColor(theme::color::textSecondary);
        axis->setLinePenColor(theme::color::outline);
        chart->addAxis(axis, axis == x ? Qt::AlignBottom : Qt::AlignLeft);
    }
    // An axis has to be in the chart before a series can attach to it, so this follows the loop
    // above. All three series share both axes; otherwise the pass line and the scores would be on
    // different scales.
    for (QAbstractSeries* series : chart->series()) {
        series->attachAxis(x);
        series->attachAxis(y);
    }
    return chart;
}

// Accuracy and coverage per category.
QWidget* ProgressPage::buildCategoryCard() {
    QVBoxLayout* body = nullptr;
    QWidget* categoryCard =
        card(QStringLiteral("categoryCard"), message("progress_categories"), _cards, &body);
    const bool anyAnswer = std::any_of(_data.categories.cbegin(), _data.categories.cend(),
                                       [](const CategoryProgress& c) { return c.answered > 0; });
    // Without answers a message replaces the bars, which would all be 0. The coverage grid below
    // is shown in either case.
    if (!anyAnswer) {
        body->addWidget(
            textLabel(message("progress_no_answers"), 11, theme::color::textSecondary, categoryCard));
    } else {
        QChart* chart = buildCategoryChart();
        _categoryChart = chartView(chart, categoryCard);
        _categoryChart->setObjectName(QStringLiteral("categoryChart"));
        body->addWidget(_categoryChart);
    }
    // Coverage: questions seen out of the bank's.
    auto* grid = new QGridLayout;
    sized([grid] {
        grid->setHorizontalSpacing(theme::scaled(12));
        grid->setVerticalSpacing(theme::scaled(3));
    });
    for (int i = 0; i < _data.categories.size(); ++i) {
        const CategoryProgress& c = _data.categories[i];
        const QString seen =
            c.bankTotal > 0
                ? QStringLiteral("%1 %2/%3").arg(message("progress_seen")).arg(c.seen).arg(c.bankTotal)
                : QStringLiteral("%1 %2").arg(message("progress_seen")).arg(c.seen);
        auto* name = textLabel(c.name, 10, theme::color::text, categoryCard);
        auto* coverage = textLabel(seen, 10, theme::color::textSecondary, categoryCard);
        coverage->setObjectName(QStringLiteral("coverage%1").arg(c.categoryId));
        // Two categories share a row, each taking a name column and a coverage column: the fourth
        // one (i = 3) lands in row 1, columns 2 and 3.
        grid->addWidget(name, i / 2, (i % 2) * 2);
        grid->addWidget(coverage, i / 2, (i % 2) * 2 + 1);
    }
    body->addLayout(grid);
    return categoryCard;
}

// Accuracy per category as bars.
QChart* ProgressPage::buildCategoryChart() {
    auto* chart = new QChart;
    auto* set = new QBarSet(message("progress_accuracy"), chart);
    QStringList names;
    // An unanswered category still adds a bar of 0, because bars and axis names are matched by
    // position. 18 right out of 24 gives 75.
    for (const CategoryProgress& c : _data.categories) {
        *set << (c.answered > 0 ? 100.0 * c.right / c.answered : 0.0);
        names << c.name;
    }
    set->setColor(theme::color::primary);
    set->setBorderColor(theme::color::primary);
    auto* bars = new QBarSeries(chart);
    bars->append(set);
    bars->setLabelsVisible(true);
    bars->setLabelsFormat(QStringLiteral("@value%"));
    // Counts significant digits, not decimals: 66.667 is labelled 66.7%.
    bars->setLabelsPrecision(3);
    chart->addSeries(bars);
    auto* x = new QBarCategoryAxis(chart);
    x->append(names);
    auto* y = new QValueAxis(chart);
    y->setRange(0, 100);
    y->setTickCount(6);
    y->setLabelFormat(QStringLiteral("%d%"));
    // The casts give the list one element type, since the two axes are of different classes.
    for (QAbstractAxis* axis : {static_cast<QAbstractAxis*>(x), static_cast<QAbstractAxis*>(y)}) {
        sized([this, axis] { axis->setLabelsFont(axisFont(this)); });
        axis->setGridLineColor(theme::color::outline);
        // Labels and lines in the theme (the chart's own are for a light ground).
        axis->setLabelsColor(theme::color::textSecondary);
        axis->setLinePenColor(theme::color::outline);
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);
    return chart;
}

QString ProgressPage::estimateText() const {
    // The label exists only while an estimate is known; otherwise the text is empty.
    return _estimate ? _estimate->text() : QString();
}

QString ProgressPage::verdictText() const {
    return _verdict ? _verdict->text() : QString();
}

QString ProgressPage::passRateText() const {
    return _passRate ? _passRate->text() : QString();
}

bool ProgressPage::showsExamChart() const {
    // True once a rebuild has found at least one exam; each rebuild clears the pointer first, so
    // the answer fits the cards now shown.
    return _examChart != nullptr;
}

bool ProgressPage::showsCategoryChart() const {
    return _categoryChart != nullptr;
}

void ProgressPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), theme::color::pageBackground);
}
