#include "practice/practice_page.h"

#include "practice/answer_card_dialog.h"
#include "practice/practice_bottom_bar.h"
#include "practice/practice_controller.h"
#include "practice/practice_settings_dialog.h"
#include "practice/practice_widgets_p.h"
#include "provider/config_provider.h"
#include "question_views/question_body_view.h"
#include "question_views/question_header_bar.h"
#include "question_views/question_options.h"
#include "question_views/skill_tip_dialog.h"
#include "question_views/tap_button.h"
#include "question_views/zoomable_image.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "utils/session_title.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/page_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
constexpr double kCardPaddingUnits = 6;

QString vehicleName(const VehicleType& vehicle) {
    const auto* config = Registry::find<ConfigProvider>();
    const bool chinese = !config || config->isChinese();
    return (chinese ? vehicle.name : vehicle.ugName).value_or(QString());
}
} // namespace

PracticePage::PracticePage(StudyLists* lists, StudySession session, SubjectType subject, VehicleType vehicle,
                           std::shared_ptr<QuestionList> questions, AudioPlayer* audioPlayer, QWidget* parent,
                           PracticeOptions options)
    : ScaledPage(Rules::followWindow(kUnitScale, QStringLiteral("【做题页】")), parent), _session(session) {
    setObjectName(QStringLiteral("practicePage"));
    // Clicking the page's free space takes the keyboard back from a button, so Enter goes on again.
    setFocusPolicy(Qt::ClickFocus);

    const QString title = options.title.isEmpty() ? studySessionTitle(session) : options.title;
    const QString subtitle = vehicleName(vehicle);
    setAccessibleName(title); // the page keeps the keyboard between its buttons
    _controller = new PracticeController(lists, std::move(questions), std::move(vehicle), std::move(subject),
                                         audioPlayer, this);
    _controller->setReviewMode(studySessionRules(session).reviewsWrongBook);
    _controller->setPager(std::move(options.pager));
    rememberPracticeSettings(_controller);
    _controller->start();

    buildContent(title, subtitle);
    setDelayedContent(_content);
    connectControls();
    connectController();

    // The timers belong to the page: they never fire once it is gone.
    QTimer::singleShot(kLoadDelayMs, this, [this] {
        if (!_leaving)
            runDetached(_controller->initPageInfo());
    });
    QTimer::singleShot(kWatchDelayMs, this, &PracticePage::startWatchingAnalysis);
}

// The header, the question card and the bottom bar in one column.
void PracticePage::buildContent(const QString& title, const QString& subtitle) {
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("practiceContent"));
    _content->setAutoFillBackground(true);
    QPalette palette = _content->palette();
    palette.setColor(QPalette::Window, theme::color::pageBackground);
    _content->setPalette(palette);
    _header = new QuestionHeaderBar(title, subtitle, _content);
    _card = new practice_ui::DialogCard(_content);
    _card->setObjectName(QStringLiteral("questionCard"));
    _body = new QuestionBodyView(_card);
    _body->hide(); // until the page is drawn at its scale
    auto* cardLayout = new QVBoxLayout(_card);
    cardLayout->addWidget(_body);
    _bottomBar = new PracticeBottomBar(_content);

    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    _cardArea = new QVBoxLayout;
    _cardArea->addWidget(_card);
    column->addLayout(_cardArea, 1);
    column->addWidget(_bottomBar);
}

// Taps and keys of the page's controls go to the controller (none once leaving has started).
void PracticePage::connectControls() {
    connect(_header, &QuestionHeaderBar::backClicked, this, &PracticePage::leave);
    // The page's buttons take the keyboard from Tab only, never from a click: after a click the page keeps
    // it, and the arrows, Enter and the letters go on working. Scrollers would take ← and → for
    // themselves; here they turn questions.
    _header->backButton()->setFocusPolicy(Qt::TabFocus);
    for (QWidget* button : _bottomBar->tabOrder())
        button->setFocusPolicy(Qt::TabFocus);
    passArrowKeysToPage(this, _content);
    connect(_body, &QuestionBodyView::answerTapped, this, [this](const QString& letter) {
        if (!_leaving)
            _controller->handleAnswer(letter);
    });
    connect(_body, &QuestionBodyView::confirmTapped, this, [this] {
        if (!_leaving)
            _controller->confirmAnswer();
    });
    connect(_bottomBar, &PracticeBottomBar::previousClicked, this, [this] {
        if (!_leaving)
            _controller->handlePrevious();
    });
    connect(_bottomBar, &PracticeBottomBar::nextClicked, this, [this] {
        if (!_leaving)
            _controller->handleNext();
    });
    connect(_bottomBar, &PracticeBottomBar::toolClicked, this, [this](PracticeBottomBar::Tool tool) {
        if (_leaving)
            return;
        switch (tool) {
        case PracticeBottomBar::Tool::answerCard:
            openAnswerCard();
            break;
        case PracticeBottomBar::Tool::collect:
            _controller->toggleCollection();
            break;
        case PracticeBottomBar::Tool::skillTip:
            openSkillTip();
            break;
        case PracticeBottomBar::Tool::readAloud:
            _controller->handlePlayQuestionContent();
            break;
        case PracticeBottomBar::Tool::keyword:
            _controller->setKeywordEnabled(!_controller->keywordEnabled());
            break;
        case PracticeBottomBar::Tool::settings:
            openSettings();
            break;
        }
    });
}

// What the controller changes is redrawn once per turn of the event loop.
void PracticePage::connectController() {
    connect(_controller, &PracticeController::learnerNotice, this,
            [this](const QString& text) { showToast(this, text, kNoticeMs); });
    connect(_controller, &PracticeController::currentIndexChanged, this, &PracticePage::scheduleRefresh);
    connect(_controller, &PracticeController::selectedAnswersChanged, this, &PracticePage::scheduleRefresh);
    connect(_controller, &PracticeController::currentQuestionChanged, this, &PracticePage::scheduleRefresh);
    connect(_controller, &PracticeController::submittedChanged, this, &PracticePage::scheduleRefresh);
    connect(_controller, &PracticeController::fontSizeChanged, this, &PracticePage::scheduleRefresh);
    connect(_controller, &PracticeController::keywordEnabledChanged, this, [this](bool on) {
        _bottomBar->setKeywordOn(on);
        scheduleRefresh();
    });
    connect(_controller, &PracticeController::currentIndexChanged, this, &PracticePage::refreshProgress);
    connect(_controller, &PracticeController::sessionRightIdsChanged, this, &PracticePage::refreshTally);
    connect(_controller, &PracticeController::sessionWrongIdsChanged, this, &PracticePage::refreshTally);
    connect(_controller, &PracticeController::collectionIdsChanged, this, &PracticePage::refreshCollected);
    connect(_controller, &PracticeController::currentQuestionChanged, this, &PracticePage::refreshCollected);
    _bottomBar->setKeywordOn(_controller->keywordEnabled());
    refreshCollected();
    refreshTally();
    refreshProgress();
}

PracticePage::~PracticePage() {
    debugPrint(QStringLiteral("【做题页】页面关闭，恢复倍率为: ") + formatScaleNumber(savedScale()));
    restoreScale();
    debugPrint(QStringLiteral("【做题页】页面关闭后当前倍率: ") + formatScaleNumber(globalScale()));
    // The controller goes first, while the page that listens to it is still whole.
    disconnect(_controller, nullptr, this, nullptr);
    delete _controller;
}

// ---------------------------------------------------------------- scale

void PracticePage::onScaleReady() {
    _body->show();
    applyScale();
    refreshBody();
}

void PracticePage::onBecameCurrent() {
    // Uncovered: a practice page above it (a retry) had taken over the lookup, and set (and restored) a
    // factor of its own, perhaps at another window size.
    Registry::put<PracticeController>(_controller);
}

void PracticePage::applyScale() {
    _header->applyScale();
    _body->applyScale();
    _bottomBar->applyScale();
    const int margin = theme::scaled(kCardMarginUnits);
    _cardArea->setContentsMargins(margin, margin, margin, margin);
    const int padding = theme::scaled(kCardPaddingUnits);
    _card->layout()->setContentsMargins(padding, padding, padding, padding);
    // Sizes set while the page was still hidden did not reach the layouts' cached size hints (a hidden
    // widget's geometry changes are not passed up): measure everything again.
    for (QWidget* w : _content->findChildren<QWidget*>())
        w->updateGeometry();
    for (QLayout* layout : _content->findChildren<QLayout*>())
        layout->invalidate();
}

// ---------------------------------------------------------------- drawing the session

void PracticePage::scheduleRefresh() {
    if (_refreshPending)
        return;
    _refreshPending = true;
    // One redraw for the several changes a single step makes.
    QMetaObject::invokeMethod(this, &PracticePage::refreshBody, Qt::QueuedConnection);
}

void PracticePage::refreshBody() {
    _refreshPending = false;
    if (!isReady())
        return; // drawn when the page factor is in place
    const std::optional<QuestionModel>& question = _controller->currentQuestion();
    if (!question) {
        _body->hide();
        _shownIndex = -1;
        emit bodyRefreshed();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    const bool focusInBody = focus && _body->isAncestorOf(focus);

    QuestionBodyContent content;
    content.question = *question;
    content.number = _controller->currentIndex() + 1;
    content.selectedAnswers = _controller->selectedAnswers();
    content.answerable = !_controller->isSubmitted();
    content.showResult = _controller->isSubmitted();
    content.fontSize = _controller->fontSize();
    content.keywordsMarked = _controller->keywordEnabled();
    content.confirmShown = question->isMultiple() && !_controller->isSubmitted();
    content.confirmEnabled = _controller->canConfirm();
    const bool fresh = _controller->currentIndex() != _shownIndex || question->id != _shownId ||
                       _controller->fontSize() != _shownFontSize;
    _body->setContent(content);
    _body->show();
    _shownIndex = _controller->currentIndex();
    _shownId = question->id;
    _shownFontSize = _controller->fontSize();
    if (fresh)
        if (auto* scroll = _body->findChild<QScrollArea*>())
            scroll->verticalScrollBar()->setValue(0);
    fixTabOrder();
    // Options take the keyboard from Tab only: after a click the page keeps it, so Enter goes on.
    for (const QuestionOption& option : _body->options())
        if (TapButton* button = _body->optionButton(option.letter))
            button->setFocusPolicy(Qt::TabFocus);
    _body->confirmButton()->setFocusPolicy(Qt::TabFocus);
    // The option that had the keyboard belonged to the previous question: the page takes it back, so
    // Enter moves on and the letters answer.
    if (focusInBody) {
        QWidget* now = QApplication::focusWidget();
        if (!now || !now->isVisible() || !_body->isAncestorOf(now))
            setFocus(Qt::OtherFocusReason);
    }
    emit bodyRefreshed();
}

void PracticePage::refreshTally() {
    _bottomBar->setTally(int(_controller->sessionRightIds().size()),
                         int(_controller->sessionWrongIds().size()));
}

void PracticePage::refreshCollected() {
    const std::optional<QuestionModel>& question = _controller->currentQuestion();
    _bottomBar->setCollected(question && question->id &&
                             _controller->collectionIds().contains(*question->id));
}

void PracticePage::refreshProgress() {
    _bottomBar->setProgress(_controller->currentIndex() + 1, int(_controller->questions()->size()));
}

void PracticePage::fixTabOrder() {
    QList<QWidget*> chain{_header->backButton()};
    for (const QuestionOption& option : _body->options())
        if (TapButton* button = _body->optionButton(option.letter))
            chain << button;
    if (_body->confirmButton()->isVisibleTo(_body))
        chain << _body->confirmButton();
    if (ZoomableImage* picture = _body->picture(); picture && (picture->focusPolicy() & Qt::TabFocus))
        chain << picture;
    chain << _bottomBar->tabOrder();
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// ---------------------------------------------------------------- tools and dialogs

void PracticePage::openAnswerCard() {
    if (_leaving)
        return;
    runDetached(showAnswerCard(this, _controller));
}

void PracticePage::openSettings() {
    if (_leaving)
        return;
    runDetached(showPracticeSettings(this, _controller));
}

void PracticePage::openSkillTip() {
    const std::optional<QuestionModel>& question = _controller->currentQuestion();
    if (_leaving || !question)
        return;
    _controller->handlePlayAnalysisContent();
    QPointer<PracticeController> controller(_controller);
    runDetached(showSkillTipDialog(
        this, *question,
        [controller] {
            if (controller)
                controller->handlePlayAnalysisContent();
        },
        [controller] {
            if (controller)
                controller->stopAudioPlay();
        }));
}

void PracticePage::startWatchingAnalysis() {
    if (_watching || _leaving)
        return;
    _watching = true;
    connect(_controller, &PracticeController::analysisDialogRequestedChanged, this,
            &PracticePage::onAnalysisRequested);
    // A wrong answer given in the page's first moments is shown now.
    if (_controller->analysisDialogRequested())
        onAnalysisRequested(true);
}

void PracticePage::onAnalysisRequested(bool requested) {
    if (!requested || _leaving || !Navigator::isShown(this) || _skillDialogShowing ||
        !_controller->tryBeginAnalysisDialog())
        return;
    _skillDialogShowing = true;
    debugPrint(QStringLiteral("【做题页】showAnalysisDialog 变为 true，显示弹窗"));
    const std::optional<QuestionModel>& question = _controller->currentQuestion();
    if (!question) {
        _skillDialogShowing = false;
        _controller->endAnalysisDialogPresentation();
        return;
    }
    runDetached(presentAnalysisDialog(*question));
}

QCoro::Task<void> PracticePage::presentAnalysisDialog(QuestionModel question) {
    QPointer<PracticePage> self(this);
    QPointer<PracticeController> controller(_controller);
    // The recording is not started: the learner replays it with "重播". (Named actions: a temporary with
    // a destructor inside a co_await expression is not safe with GCC.)
    const std::function<void()> replay = [controller] {
        if (controller)
            controller->handlePlayAnalysisContent();
    };
    const std::function<void()> close = [controller] {
        if (controller)
            controller->stopAudioPlay();
    };
    co_await showSkillTipDialog(this, std::move(question), replay, close);
    if (!self)
        co_return;
    _skillDialogShowing = false;
    _controller->endAnalysisDialogPresentation();
    if (Navigator::isShown(self))
        _controller->handleAnalysisDialogConfirm();
}

// ---------------------------------------------------------------- leaving

void PracticePage::leave() {
    if (_leaving)
        return; // a second back while the first one saves
    _leaving = true;
    _controller->stopAudioPlay();
    // Every answer is already kept on this machine: the page goes at once and the save runs on in the
    // background (a window close waits for it).
    runDetached(_controller->handleExit());
    restoreScale();
    if (Navigator::isShown(this))
        Navigator::popPage(this);
}

QCoro::Task<void> PracticePage::prepareWindowClose() {
    QPointer<PracticePage> self(this);
    debugPrint(QStringLiteral("【做题页】收到窗口关闭请求，savedScale=") + formatScaleNumber(savedScale()));
    _leaving = true;
    _controller->stopAudioPlay();
    // Joins the save of a back press already under way instead of starting another.
    co_await _controller->handleExit();
    if (!self)
        co_return;
    restoreScale();
}

// ---------------------------------------------------------------- keyboard

void PracticePage::answerFromKey(const QString& letter) {
    const std::optional<QuestionModel>& question = _controller->currentQuestion();
    if (!question)
        return;
    for (const QuestionOption& option : questionOptions(*question))
        if (option.letter == letter) {
            _controller->handleAnswer(letter);
            return;
        }
}

void PracticePage::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const int key = event->key();
    if (modifiers != Qt::NoModifier || _leaving || (!isReady() && key != Qt::Key_Escape)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool repeat = event->isAutoRepeat();
    if (key >= Qt::Key_A && key <= Qt::Key_D) {
        if (!repeat)
            answerFromKey(QString(QChar(u'A' + (key - Qt::Key_A))));
    } else if (key >= Qt::Key_1 && key <= Qt::Key_4) {
        if (!repeat)
            answerFromKey(QString(QChar(u'A' + (key - Qt::Key_1))));
    } else if (key == Qt::Key_Left) {
        _controller->handlePrevious();
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && _controller->canConfirm()) {
        // A multiple-choice selection is judged first; the next Enter moves on.
        if (!repeat)
            _controller->confirmAnswer();
    } else if (key == Qt::Key_Right || key == Qt::Key_Return || key == Qt::Key_Enter) {
        _controller->handleNext();
    } else if (key == Qt::Key_Space) {
        if (!repeat)
            _controller->handlePlayQuestionContent();
    } else if (key == Qt::Key_K) {
        if (!repeat)
            openAnswerCard();
    } else if (key == Qt::Key_S) {
        if (!repeat)
            _controller->toggleCollection();
    } else if (key == Qt::Key_Escape) {
        if (!repeat)
            leave();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PracticePage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), theme::color::surface);
}
