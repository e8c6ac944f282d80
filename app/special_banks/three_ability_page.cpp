/*
 * Lays out a scrolling page whose two round buttons load a question list, convert it and hand it
 * to a practice or an exam route. The constructor builds the widgets once, from top to bottom, and
 * applyScale gives them their sizes and fonts, so it can run again whenever the scale changes.
 * Both buttons start coroutines that share _loading and _error. setLoading and setError store a
 * new value and call refreshState, which copies that state into the button faces, spinner, error
 * line and vehicle line. Since the page can be destroyed while a load is awaited, both coroutines
 * check a QPointer before they touch it again.
 */
#include "special_banks/three_ability_page.h"

#include "models/question_model.h"
#include "models/special_bank_questions.h"
#include "provider/config_provider.h"
#include "question_views/page_title_bar.h"
#include "question_views/symbol_icons.h"
#include "question_views/tap_button.h"
#include "routes.h"
#include "services/http_exception.h"
#include "services/three_ability_service.h"
#include "theme.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "widgets/circle_pattern_painter.h"
#include "widgets/navigator.h"
#include "widgets/plain_label.h"
#include "widgets/spinner.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace three_ability {
// The counts and points have to agree: 10 × 5 + 10 × 5 gives 100 points, and 10 + 10 + 0 questions
// gives kMockQuestionCount. Two wrong answers leave exactly the 90 points of passScore.
// buildFactsCard shows the same numbers from its own literals, so a change here needs one there
// too.
ExamSettingModel mockSetting(const VehicleType& vehicle, const SubjectType& subject) {
    ExamSettingModel s;
    s.id = kMockSettingId;
    // A vehicle type without an id gets category 0 instead of stopping the exam.
    s.categoryId = vehicle.id.value_or(0);
    s.kemu = subject.exam;
    s.examMinutes = 20;
    s.passScore = 90;
    s.trueFalseCount = 10;
    s.trueFalsePoints = 5;
    s.singleChoiceCount = 10;
    s.singleChoicePoints = 5;
    s.multipleChoiceCount = 0;
    s.multipleChoicePoints = 0;
    s.questionCount = kMockQuestionCount;
    return s;
}
} // namespace three_ability

namespace {
// Colours of the banner and of the two round buttons (main, light).
const QColor& kBannerFrom = theme::color::purple600;
const QColor& kBannerTo = theme::color::purple300;
const QColor& kPracticeMain = theme::color::orange500;
const QColor& kPracticeLight = theme::color::orange300;
const QColor& kMockMain = theme::color::blue500;
const QColor& kMockLight = theme::color::blue300;
const QColor& kFactsTint = theme::color::tint;

// Design units.
constexpr double kContentWidth = 1100;
// Serves as the spacing between the sections, the margin under the last one and the side margins
// of the error line.
constexpr double kGap = 28;
// The line under the card that shows the progress indicator or the error.
constexpr double kStatusLine = 56;
constexpr double kBannerTitleFont = 64;
constexpr double kBannerSubtitleFont = 30;
constexpr double kButtonCaptionFont = 30;
constexpr double kButtonSymbol = 76;
constexpr double kCardPadding = 28;
constexpr double kCardRadius = 24;
constexpr double kHeadingFont = 34;
constexpr double kRowFont = 28;
constexpr double kNoteFont = 26;
constexpr double kLineFont = 28;

// The banner: a purple gradient with the circle pattern at 10 % over it.
class BannerView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The gradient is filled first, in widget pixels and at full opacity. Opacity and scale are
    // set after it because they would otherwise apply to the background as well.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, kBannerFrom);
        gradient.setColorAt(1, kBannerTo);
        p.fillRect(rect(), gradient);
        // The pattern is laid out in design units.
        const double unit = qMax(0.01, theme::scaledExact(1));
        // Once the painter is scaled by unit, the size handed to the pattern has to be divided by
        // it: at a unit of 0.5, a banner 960 pixels wide is 1920 units wide. The floor of 0.01
        // keeps that division away from zero.
        p.setOpacity(0.1);
        p.scale(unit, unit);
        CirclePatternPainter::paint(p, QSizeF(width() / unit, height() / unit));
    }
};

// The face of a round button: a gradient disc with a white symbol and caption, at half opacity while the
// page loads.
class RoundFace : public QWidget {
public:
    RoundFace(Symbol symbol, QString caption, QColor main, QColor light, QWidget* parent = nullptr)
        : QWidget(parent), _symbol(symbol), _caption(std::move(caption)), _main(main), _light(light) {
        // The face lies over its TapButton, so it lets mouse events through to the button that
        // handles the tap.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // refreshState calls this on each refresh, also when only the error or the vehicle changed, so
    // an equal value causes no repaint.
    void setDimmed(bool dimmed) {
        if (_dimmed != dimmed) {
            _dimmed = dimmed;
            update();
        }
    }
    bool isDimmed() const { return _dimmed; }
    QString caption() const { return _caption; }

protected:
    // Draws disc, symbol and caption from the current widget size. At a scale of 1 the 220-unit
    // button has a disc of 218: the symbol starts 20 % down, at about 45, ends near 121, and the
    // caption follows 10 units lower.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(_dimmed ? 0.5 : 1.0);
        // The one-pixel inset keeps the smoothed edge of the disc inside the widget, where it
        // isn't cut off.
        const QRectF disc = QRectF(rect()).adjusted(1, 1, -1, -1);
        QLinearGradient gradient(disc.topLeft(), disc.bottomRight());
        gradient.setColorAt(0, _light);
        gradient.setColorAt(1, _main);
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(disc);
        const double side = theme::scaledExact(kButtonSymbol);
        const QRectF symbolBox(disc.center().x() - side / 2, disc.top() + disc.height() * 0.2, side, side);
        paintSymbol(p, symbolBox, _symbol, theme::color::onColour);
        p.setPen(theme::color::onColour);
        // The caption keeps inside the disc: a longer one (Uyghur) gets a smaller font.
        QFont captionFont = theme::font(this, kButtonCaptionFont, QFont::Bold);
        // A caption may take 84 % of the disc's width, since the disc is narrower at the caption's
        // height than in its middle. With 183 pixels of room, a caption 240 wide at 30 pixels gets
        // 30 × 183 / 240 = 22.9, cut to 22, so rounding never makes it wider. The pixelSize test
        // skips fonts set in points, for which Qt returns -1.
        const double room = disc.width() * 0.84;
        const double wide = QFontMetricsF(captionFont).horizontalAdvance(_caption);
        if (wide > room && captionFont.pixelSize() > 0)
            captionFont.setPixelSize(qMax(1, int(captionFont.pixelSize() * room / wide)));
        p.setFont(captionFont);
        const QRectF captionBox(disc.left(), symbolBox.bottom() + theme::scaledExact(10), disc.width(),
                                theme::scaledExact(kButtonCaptionFont * 1.6));
        p.drawText(captionBox, Qt::AlignHCenter | Qt::AlignTop, _caption);
    }

private:
    Symbol _symbol;
    QString _caption;
    QColor _main;
    QColor _light;
    bool _dimmed = false;
};

// A white card with rounded corners and a faint outline.
class CardView : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // A one-pixel pen is centred on its path, so the half-pixel inset puts the outline on whole
    // pixels and inside the widget.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double radius = theme::scaledExact(kCardRadius);
        p.setPen(QPen(theme::color::outline, 1));
        p.setBrush(theme::color::surface);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
};

// Works only for the two buttons made in buildBanner, whose child is a RoundFace. The cast is
// unchecked, so a button with another kind of child must not be passed here.
RoundFace* faceOf(TapButton* button) {
    return static_cast<RoundFace*>(button->child());
}
} // namespace

// The order matters: _content and _column must exist before the build steps add to them, and
// refreshState and applyScale use widgets from all three steps, so they come last.
ThreeAbilityPage::ThreeAbilityPage(StudyMode mode, QWidget* parent)
    : ScaledPage(Rules::keepFound(), parent), _mode(mode) {
    setObjectName(QStringLiteral("threeAbilityPage"));
    setFocusPolicy(Qt::ClickFocus);

    // The subjects the three-ability bank runs under: subject 1, when it is there, drawing from the
    // three-ability bank (whose answers, exams and lists are its own).
    for (SubjectType subject : getSubjectTypeList())
        if (subject.exam == QLatin1String("1")) {
            // The loop variable is a copy, so the bank is switched for this page alone and the
            // entry in the returned list keeps its own.
            subject.bank = QuestionBank::threeAbility;
            _subjects << subject;
        }
    // Without a subject 1, _subject stays empty. The page still opens, and the buttons then end in
    // configErrorText once their questions have loaded.
    if (!_subjects.isEmpty())
        _subject = _subjects.first();

    //% "返回"
    _titleBar = new PageTitleBar(title(), qtTrId("page_back"), kTitleBarUnits, this);
    setAccessibleName(title());
    connect(_titleBar, &PageTitleBar::backClicked, this, &ThreeAbilityPage::leave);

    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("threeAbilityContent"));
    _column = new QVBoxLayout(_content);
    _column->setContentsMargins(0, 0, 0, 0);

    buildBanner();
    buildFactsCard();
    buildStatusLines();

    _scroller = new QScrollArea(this);
    _scroller->setObjectName(QStringLiteral("threeAbilityScroller"));
    _scroller->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport, so there is nothing to scroll sideways and
    // only the height can overflow.
    _scroller->setWidgetResizable(true);
    _scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroller->setFocusPolicy(Qt::NoFocus);
    _scroller->setWidget(_content);
    // The content paints its own background with the Window colour of its palette. That role is
    // therefore set to the page's colour, or the default window colour would show behind the
    // cards.
    _content->setAutoFillBackground(true);
    QPalette palette = _content->palette();
    palette.setColor(QPalette::Window, theme::color::pageBackground);
    _content->setPalette(palette);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(_titleBar);
    page->addWidget(_scroller, 1);

    // Keyboard focus goes from the back button to practice and then to the mock exam.
    QWidget::setTabOrder(_titleBar->backButton(), _practiceButton);
    QWidget::setTabOrder(_practiceButton, _mockButton);

    // A change in the configuration can alter the vehicle type or the language, and both show in
    // the vehicle line. With this as the receiver, the connection ends with the page.
    if (auto* config = Registry::find<ConfigProvider>())
        connect(config, &ConfigProvider::changed, this, &ThreeAbilityPage::refreshState);
    // Fills the vehicle line, which buildStatusLines leaves empty. It also emits stateChanged, but
    // nobody can be connected to the page yet.
    refreshState();
    applyScale();
}

ThreeAbilityPage::~ThreeAbilityPage() = default;

QString ThreeAbilityPage::noQuestionsText() {
    //% "暂无可用题目，请检查后端数据库"
    return qtTrId("special_no_questions_server");
}

QString ThreeAbilityPage::configErrorText() {
    //% "系统配置错误"
    return qtTrId("special_config_error");
}

// The banner and the two round buttons under it.
void ThreeAbilityPage::buildBanner() {
    // The equal stretches above and below the two labels keep them centred in the fixed height
    // that applyScale gives the banner.
    _banner = new BannerView(_content);
    _banner->setObjectName(QStringLiteral("threeAbilityBanner"));
    auto* bannerColumn = new QVBoxLayout(_banner);
    //% "三力测试"
    _bannerTitle = colouredLabel(qtTrId("special_three_ability_test"), theme::color::onColour, _banner);
    _bannerTitle->setAlignment(Qt::AlignCenter);
    //% "记忆力 · 判断力 · 反应力"
    _bannerSubtitle = colouredLabel(qtTrId("special_three_ability_skills"),
                                    theme::withAlpha(theme::color::onColour, 230), _banner);
    _bannerSubtitle->setAlignment(Qt::AlignCenter);
    bannerColumn->addStretch(1);
    bannerColumn->addWidget(_bannerTitle);
    bannerColumn->addWidget(_bannerSubtitle);
    bannerColumn->addStretch(1);
    _column->addWidget(_banner);

    _buttonRow = new QWidget(_content);
    auto* buttons = new QHBoxLayout(_buttonRow);
    _practiceButton = new TapButton(
        //% "顺序练习"
        new RoundFace(Symbol::books, qtTrId("info_loop_practice"), kPracticeMain, kPracticeLight),
        [this] { runDetached(startPractice()); }, _buttonRow);
    _practiceButton->setObjectName(QStringLiteral("threeAbilityPractice"));
    // The caption is painted by RoundFace and is no label, so assistive tools get the button's
    // name from here.
    _practiceButton->setAccessibleName(qtTrId("info_loop_practice"));
    _mockButton = new TapButton(
        //% "模拟考试"
        new RoundFace(Symbol::timer, qtTrId("info_simulated_exam"), kMockMain, kMockLight),
        [this] { runDetached(startMock()); }, _buttonRow);
    _mockButton->setObjectName(QStringLiteral("threeAbilityMock"));
    _mockButton->setAccessibleName(qtTrId("info_simulated_exam"));
    buttons->addStretch(1);
    buttons->addWidget(_practiceButton);
    buttons->addWidget(_mockButton);
    buttons->addStretch(1);
    _column->addWidget(_buttonRow);
}

// The facts of the test.
void ThreeAbilityPage::buildFactsCard() {
    // The object names given here are more than labels for tests: applyScale picks the font of
    // each text by its name. A renamed or unnamed label would keep its default font.
    _factsCard = new CardView(_content);
    _factsCard->setObjectName(QStringLiteral("threeAbilityFacts"));
    auto* facts = new QVBoxLayout(_factsCard);
    auto* headingRow = new QHBoxLayout;
    auto* infoSymbol = new SymbolView(Symbol::info, theme::color::primary, _factsCard);
    infoSymbol->setObjectName(QStringLiteral("factsSymbol"));
    //% "考试说明"
    auto* heading = colouredLabel(qtTrId("special_exam_facts"), theme::color::text, _factsCard);
    heading->setObjectName(QStringLiteral("factsHeading"));
    headingRow->addWidget(infoSymbol);
    headingRow->addWidget(heading);
    headingRow->addStretch(1);
    facts->addLayout(headingRow);
    auto* rows = new QGridLayout;
    // The left column is the name of the fact, the right its value. The numbers are literals that
    // repeat those of mockSetting, with 100 being the sum of its points.
    const QList<std::pair<QString, QString>> table{
        //% "考试题型"
        {qtTrId("special_fact_types"),
         //% "判断题%1道 + 单选题%2道"
         qtTrId("special_fact_types_value").arg(10).arg(10)},
        //% "考试时间"
        {qtTrId("special_fact_time"),
         //% "%1分钟"
         qtTrId("special_fact_minutes").arg(20)},
        //% "总分"
        {qtTrId("special_fact_total"),
         //% "%1分"
         qtTrId("special_fact_points").arg(100)},
        //% "及格分"
        {qtTrId("special_fact_pass"), qtTrId("special_fact_points").arg(90)}};
    // The index in the table is also the grid row, so the order of the table is the order on the
    // page.
    for (int i = 0; i < table.size(); ++i) {
        auto* label = colouredLabel(table[i].first, theme::color::textMuted, _factsCard);
        label->setObjectName(QStringLiteral("factLabel"));
        auto* value = colouredLabel(table[i].second, theme::color::text, _factsCard);
        value->setObjectName(QStringLiteral("factValue"));
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows->addWidget(label, i, 0);
        rows->addWidget(value, i, 1);
    }
    facts->addLayout(rows);
    auto* note = colouredLabel(
        //% "“三力”测试用于记忆力、判断力、反应力测试。"
        //% "模拟考试随机抽取判断题和选择题，考试时间20分钟，满分100分，90分合格。"
        qtTrId("special_three_ability_note"), theme::color::primaryDeep, _factsCard);
    note->setObjectName(QStringLiteral("factsNote"));
    note->setWordWrap(true);
    note->setAutoFillBackground(false);
    facts->addWidget(note);
    // With stretches of 1, 100 and 1 the card takes nearly the whole width of a narrow page. Once
    // it reaches the maximum width set in applyScale, the rest is shared by the two sides and the
    // card stays centred.
    auto* factsRow = new QHBoxLayout;
    factsRow->addStretch(1);
    factsRow->addWidget(_factsCard, 100);
    factsRow->addStretch(1);
    _column->addLayout(factsRow);
}

// One line for the progress indicator or the error (a new action clears the error), and the vehicle line.
void ThreeAbilityPage::buildStatusLines() {
    // Spinner and error share one row and both start hidden. applyScale gives the row a minimum
    // height, so a spinner or a one-line error can appear without pushing the layout around.
    _statusLine = new QWidget(_content);
    auto* status = new QHBoxLayout(_statusLine);
    status->setContentsMargins(0, 0, 0, 0);
    _spinner = new Spinner(theme::color::primary, 36, 4, _statusLine);
    _spinner->hide();
    status->addWidget(_spinner, 0, Qt::AlignCenter);
    _errorLine = colouredLabel(QString(), theme::color::danger, _statusLine);
    _errorLine->setObjectName(QStringLiteral("threeAbilityError"));
    _errorLine->setAlignment(Qt::AlignCenter);
    _errorLine->setWordWrap(true);
    _errorLine->hide();
    status->addWidget(_errorLine, 1);
    _column->addWidget(_statusLine);
    // Takes up spare height, which keeps the vehicle line at the bottom when the content is
    // shorter than the viewport.
    _column->addStretch(1);
    _vehicleLine = colouredLabel(QString(), theme::color::textMuted, _content);
    _vehicleLine->setObjectName(QStringLiteral("threeAbilityVehicle"));
    _vehicleLine->setAlignment(Qt::AlignCenter);
    _column->addWidget(_vehicleLine);
}

QString ThreeAbilityPage::title() const {
    return studyModeTitle(_mode);
}

// Looks the vehicle up on each call and keeps no copy, so callers get the type in force at that
// moment. Without a registered ConfigProvider the result is empty, which the actions treat as a
// configuration error.
std::optional<VehicleType> ThreeAbilityPage::currentVehicle() const {
    if (const auto* config = Registry::find<ConfigProvider>())
        return config->currentLicenseType();
    return std::nullopt;
}

// Picks the name in three steps: the fixed car text when no vehicle is set, ugName when the app
// isn't in Chinese and ugName isn't empty, and otherwise name. A vehicle that has neither gives
// the line an empty name.
QString ThreeAbilityPage::vehicleText() const {
    const std::optional<VehicleType> vehicle = currentVehicle();
    QString name = vehicle ? vehicle->name.value_or(QString()) : QString();
    const auto* config = Registry::find<ConfigProvider>();
    if (vehicle && config && !config->isChinese() && vehicle->ugName && !vehicle->ugName->isEmpty())
        name = *vehicle->ugName;
    if (!vehicle)
        //% "小车"
        name = qtTrId("category_car");
    //% "车型：%1"
    return qtTrId("special_vehicle_line").arg(name);
}

// An unchanged value returns early, so stateChanged isn't emitted for nothing. setError follows
// the same rule.
void ThreeAbilityPage::setLoading(bool loading) {
    if (_loading == loading)
        return;
    _loading = loading;
    refreshState();
}

void ThreeAbilityPage::setError(const QString& text) {
    if (_error == text)
        return;
    _error = text;
    refreshState();
}

// Rewrites the whole visible state from the fields, so callers needn't know which widget depends
// on what. The signal comes last, when the widgets already show the new state. It is also emitted
// after a configuration change, with loading flag and error unchanged.
void ThreeAbilityPage::refreshState() {
    faceOf(_practiceButton)->setDimmed(_loading);
    faceOf(_mockButton)->setDimmed(_loading);
    _spinner->setVisible(_loading);
    _errorLine->setText(_error);
    _errorLine->setVisible(!_error.isEmpty());
    _vehicleLine->setText(vehicleText());
    emit stateChanged();
}

// ---------------------------------------------------------------- actions

QCoro::Task<void> ThreeAbilityPage::startPractice() {
    // _loading is set before the first suspension and is shared with startMock, so a second tap on
    // either button ends here.
    if (_loading)
        co_return;
    // The page may be closed and deleted during the await below. The pointer then becomes null,
    // while a plain this would dangle.
    QPointer<ThreeAbilityPage> self(this);
    setLoading(true);
    setError(QString());
    // However the load ends: the buttons work again (when the page is still there).
    auto done = qScopeGuard([self] {
        if (self)
            self->setLoading(false);
    });
    try {
        debugPrint(QStringLiteral("=== 三力题库练习 - 开始获取题目 ==="));
        QCoro::Task<ThreeAbilityQuestionPage> loading = ThreeAbilityService::getQuestionList();
        const ThreeAbilityQuestionPage result = co_await std::move(loading);
        debugPrint(
            QStringLiteral("API 返回结果: {list: %1 道题, total: %2, page: %3, pageSize: %4, totalPages: %5}")
                .arg(result.list.size())
                .arg(result.total)
                .arg(result.page)
                .arg(result.pageSize)
                .arg(result.totalPages));
        // The null test has to come first. A page that is gone or no longer shown drops the
        // result, so no practice page opens over whatever the user has moved on to.
        if (!self || !Navigator::isShown(self))
            co_return;
        debugPrint(QStringLiteral("转换后题目列表长度: ") + QString::number(result.list.size()));
        if (result.list.isEmpty()) {
            setError(noQuestionsText());
            co_return;
        }
        // The list is shared with the practice route and so outlives this coroutine, which ends
        // while that page is open.
        auto questions = std::make_shared<QuestionList>();
        for (const ThreeAbilityQuestion& q : result.list)
            *questions << special_bank_questions::threeAbilityToQuestion(q);
        // Read after the load, so a vehicle type changed in the meantime is the one used. The
        // check also guards the two dereferences in the call below.
        const std::optional<VehicleType> vehicle = currentVehicle();
        if (!_subject || !vehicle) {
            setError(configErrorText());
            co_return;
        }
        // The route isn't awaited: this coroutine finishes and the guard clears the loading state
        // without waiting for the practice page to close.
        runDetached(routes::openPractice(this, StudySession::threeAbility, *_subject, *vehicle, questions,
                                         false, PracticeOptions{title(), nullptr}));
    } catch (...) {
        // The log gets the text of the exception itself, the page the one from loadFailureText.
        // The error is set while _loading is still true and the guard clears that afterwards, so a
        // failed load emits stateChanged once for each.
        const QString text = errorTextOf(std::current_exception());
        debugPrint(QStringLiteral("=== 三力题库练习 - 错误 ==="));
        debugPrint(QStringLiteral("错误信息: ") + text);
        debugPrint(QStringLiteral("堆栈跟踪: (无)"));
        if (self)
            setError(loadFailureText(std::current_exception()));
    }
}

// Runs through the same steps as startPractice, with a different source, a minimum number of
// questions and the exam route at the end.
QCoro::Task<void> ThreeAbilityPage::startMock() {
    if (_loading)
        co_return;
    QPointer<ThreeAbilityPage> self(this);
    setLoading(true);
    setError(QString());
    // Runs on each way out, including the early returns and the catch branch, and holds its own
    // copy of the pointer in case the page is gone by then.
    auto done = qScopeGuard([self] {
        if (self)
            self->setLoading(false);
    });
    try {
        debugPrint(QStringLiteral("=== 三力题库模拟考试 - 开始获取题目 ==="));
        QCoro::Task<QList<ThreeAbilityQuestion>> loading = ThreeAbilityService::getMockExamQuestions();
        const QList<ThreeAbilityQuestion> list = co_await std::move(loading);
        debugPrint(QStringLiteral("获取到的题目数量: ") + QString::number(list.size()));
        if (!self || !Navigator::isShown(self))
            co_return;
        if (list.isEmpty()) {
            setError(noQuestionsText());
            co_return;
        }
        // The exam setting promises 20 questions, so a shorter list is refused. With 17 loaded,
        // the message names 20 as needed and 17 as present.
        if (list.size() < three_ability::kMockQuestionCount) {
            //% "题目数量不足%1题（当前%2题），无法开始考试"
            setError(
                qtTrId("special_too_few_questions").arg(three_ability::kMockQuestionCount).arg(list.size()));
            co_return;
        }
        QuestionList questions;
        for (const ThreeAbilityQuestion& q : list)
            questions << special_bank_questions::threeAbilityToQuestion(q);
        const std::optional<VehicleType> vehicle = currentVehicle();
        if (!_subject || !vehicle) {
            setError(configErrorText());
            co_return;
        }
        // The setting is built from the same vehicle and subject that go to the route. The
        // questions are moved, so the local list must not be used after this call.
        runDetached(routes::openExam(this, *_subject, *vehicle,
                                     three_ability::mockSetting(*vehicle, *_subject), std::move(questions)));
    } catch (...) {
        const QString text = errorTextOf(std::current_exception());
        debugPrint(QStringLiteral("=== 三力题库模拟考试 - 错误 ==="));
        debugPrint(QStringLiteral("错误信息: ") + text);
        debugPrint(QStringLiteral("堆栈跟踪: (无)"));
        if (self)
            setError(loadFailureText(std::current_exception()));
    }
}

// ---------------------------------------------------------------- look

void ThreeAbilityPage::applyScale() {
    _titleBar->applyScale();
    const int gap = theme::scaled(kGap);
    _column->setSpacing(gap);
    _column->setContentsMargins(0, 0, 0, gap);
    _banner->setFixedHeight(theme::scaled(kBannerUnits));
    _bannerTitle->setFont(theme::font(this, kBannerTitleFont, QFont::Bold));
    _bannerSubtitle->setFont(theme::font(this, kBannerSubtitleFont));
    _banner->layout()->setSpacing(theme::scaled(12));

    const int round = theme::scaled(kRoundButtonUnits);
    _buttonRow->layout()->setSpacing(theme::scaled(120));
    for (TapButton* button : {_practiceButton, _mockButton}) {
        button->setFixedSize(round, round);
        // The ring has the same width in both states and is transparent without focus, so gaining
        // focus only changes its colour and doesn't shift the face. A radius of half the side
        // turns the square frame into a circle.
        const int ring = 3;
        button->setNormalDecoration(FrameDecoration{Qt::transparent, ring, round / 2, Qt::transparent});
        button->setFocusedDecoration(FrameDecoration{FocusFrame::defaultFocusedDecoration().borderColor, ring,
                                                     round / 2, Qt::transparent});
    }

    const int padding = theme::scaled(kCardPadding);
    _factsCard->setMaximumWidth(theme::scaled(kContentWidth));
    _factsCard->layout()->setContentsMargins(padding, padding, padding, padding);
    _factsCard->layout()->setSpacing(theme::scaled(20));
    for (auto* symbol : _factsCard->findChildren<SymbolView*>())
        symbol->setSide(theme::scaled(kHeadingFont * 1.2));
    // The card keeps no pointers to these labels, so they are found as its children and told apart
    // by the object names from buildFactsCard.
    for (auto* label : _factsCard->findChildren<QLabel*>()) {
        const QString name = label->objectName();
        if (name == QLatin1String("factsHeading")) {
            label->setFont(theme::font(this, kHeadingFont, QFont::Bold));
        } else if (name == QLatin1String("factLabel")) {
            label->setFont(theme::font(this, kRowFont));
        } else if (name == QLatin1String("factValue")) {
            label->setFont(theme::font(this, kRowFont, QFont::Bold));
        } else if (name == QLatin1String("factsNote")) {
            label->setFont(theme::font(this, kNoteFont));
            const int inner = theme::scaled(20);
            label->setContentsMargins(inner, inner, inner, inner);
            // The corner radius is part of the style sheet, so the sheet is rebuilt at each scale.
            // It names the text colour again along with the background.
            label->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: %2px; color: %3; }")
                                     .arg(theme::css(kFactsTint))
                                     .arg(theme::scaled(14))
                                     .arg(theme::css(theme::color::primaryDeep)));
        }
    }
    if (auto* grid = _factsCard->findChild<QGridLayout*>()) {
        grid->setVerticalSpacing(theme::scaled(12));
        grid->setHorizontalSpacing(theme::scaled(24));
    }

    _spinner->setDiameter(theme::scaled(44));
    _statusLine->setMinimumHeight(theme::scaled(kStatusLine));
    _errorLine->setFont(theme::font(this, kLineFont, QFont::Medium));
    _errorLine->setContentsMargins(gap, 0, gap, 0);
    _vehicleLine->setFont(theme::font(this, kLineFont));
    // Layouts cache the size hints of their items. Both loops discard what was measured at the old
    // scale, so the next layout pass uses the new fonts and sizes.
    for (QWidget* w : _content->findChildren<QWidget*>())
        w->updateGeometry();
    for (QLayout* layout : findChildren<QLayout*>())
        layout->invalidate();
    update();
}

// Covers the area that the child widgets leave open, in the same colour as the scrolled content,
// so no seam shows between them.
void ThreeAbilityPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), theme::color::pageBackground);
}
