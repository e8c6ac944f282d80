#include "exam/exam_page.h"

#include "exam/exam_candidate_panel.h"
#include "exam/exam_controller.h"
#include "exam/exam_leave_dialog.h"
#include "exam/exam_look_p.h"
#include "exam/exam_operation_bar.h"
#include "exam/exam_question_grid.h"
#include "exam/exam_question_section.h"
#include "generated/intl/l10n.h"
#include "provider/config_provider.h"
#include "question_views/question_header_bar.h"
#include "question_views/zoomable_image.h"
#include "routes.h"
#include "utils/async.h"
#include "utils/logger_util.h"
#include "utils/registry.h"
#include "utils/screen_util.h"
#include "utils/session_title.h"
#include "widgets/navigator.h"
#include "widgets/overlay_host.h"
#include "widgets/page_keys.h"
#include "widgets/translated.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

using namespace exam_look;

namespace {
QString vehicleName(const VehicleType& vehicle) {
    const auto* config = Registry::find<ConfigProvider>();
    const bool chinese = !config || config->isChinese();
    return (chinese ? vehicle.name : vehicle.ugName).value_or(QString());
}

// The exam body's background.
class BodyArea : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override { QPainter(this).fillRect(event->rect(), panelBackground); }
};
} // namespace

ExamPage::ExamPage(StudyLists* lists, SubjectType subject, VehicleType vehicle, ExamSettingModel setting,
                   QuestionList questions, AudioPlayer* audioPlayer, QWidget* parent)
    : ScaledPage(Rules::followWindow(fitUnitsNow(), QStringLiteral("【模拟考试页】")), parent) {
    setObjectName(QStringLiteral("examPage"));
    retranslated(this, [this] { setAccessibleName(S::current().info_simulated_exam()); });
    // Clicking the page's free space takes the keyboard back from a button, so Enter goes on again.
    setFocusPolicy(Qt::ClickFocus);

    const QString subtitle = vehicleName(vehicle);
    const ExamSettingModel paper = paperSetting(setting, questions);
    _controller =
        new ExamController(lists, this, subject, vehicle, paper, std::move(questions), audioPlayer, this);

    _content = new QWidget;
    _content->setObjectName(QStringLiteral("examContent"));
    _header = new QuestionHeaderBar(studySessionTitle(StudySession::mockExam), subtitle, _content);

    buildBody(vehicle, subject);

    auto* column = new QVBoxLayout(_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_header);
    column->addWidget(_body, 1);

    setDelayedContent(_content);

    setKeyboardRules();
    connectControls();

    _controller->start();
    fixTabOrder();
}

ExamPage::~ExamPage() {
    // No tick may act on a closed page.
    _controller->stopCountdown();
    closeLeaveDialog();
    debugPrint(QStringLiteral("【模拟考试页】页面关闭，恢复倍率为: ") + formatScaleNumber(savedScale()));
    restoreScale();
    debugPrint(QStringLiteral("【模拟考试页】页面关闭后当前倍率: ") + formatScaleNumber(globalScale()));
    // The controller goes first, while the page that listens to it is still whole.
    disconnect(_controller, nullptr, this, nullptr);
    delete _controller;
}

// The terminal's body: the candidate panel, the question section and the grid side by side, the operation
// bar and the picture strip under them.
void ExamPage::buildBody(const VehicleType& vehicle, const SubjectType& subject) {
    _body = new BodyArea(_content);
    _candidate = new ExamCandidatePanel(vehicle, subject, _body);
    _section = new QWidget(_body);
    _questionPanel = new ExamQuestionPanel(_section);
    _answerRow = new ExamAnswerRow(_section);
    auto* sectionColumn = new QVBoxLayout(_section);
    sectionColumn->setContentsMargins(0, 0, 0, 0);
    sectionColumn->addWidget(_questionPanel, 1);
    sectionColumn->addWidget(_answerRow);
    _grid = new ExamQuestionGrid(_controller, _body);
    // The two columns share the width 7 : 4 whatever their contents ask for.
    _section->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _grid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _operationBar = new ExamOperationBar(_body);
    _pictureStrip = new QWidget(_body);
    _pictureStrip->setObjectName(QStringLiteral("pictureStrip"));
    _picture = new ZoomableImage(QString(), kPictureWidthUnits, kPictureHeightUnits, _pictureStrip);
    _picture->setObjectName(QStringLiteral("examPicture"));
    //% "题目图片"
    _picture->setAccessibleName(qtTrId("exam_picture"));
    //% "按回车键放大图片"
    _picture->setAccessibleDescription(qtTrId("exam_picture_description"));
    _picture->hide();
    auto* stripLayout = new QHBoxLayout(_pictureStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addWidget(_picture, 0, Qt::AlignCenter);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_candidate);
    row->addWidget(_section, 7);
    row->addWidget(_grid, 4);
    auto* bodyColumn = new QVBoxLayout(_body);
    bodyColumn->setSpacing(0);
    bodyColumn->addLayout(row, 1);
    bodyColumn->addWidget(_operationBar);
    bodyColumn->addWidget(_pictureStrip);
}

void ExamPage::setKeyboardRules() {
    // The page's controls take the keyboard from Tab only, never from a click: after a click the page
    // keeps it, and the arrows, Enter and the letters go on working.
    _header->backButton()->setFocusPolicy(Qt::TabFocus);
    for (QWidget* w : _answerRow->tabOrder())
        w->setFocusPolicy(Qt::TabFocus);
    _operationBar->submitButton()->setFocusPolicy(Qt::TabFocus);
    _picture->setFocusPolicy(Qt::TabFocus);
    // Scrollers would take ← and → for themselves; here they turn questions.
    passArrowKeysToPage(this, _content);
}

void ExamPage::connectControls() {
    connect(_header, &QuestionHeaderBar::backClicked, this, &ExamPage::leave);
    connect(_answerRow, &ExamAnswerRow::answerTapped, this, [this](const QString& letter) {
        if (!_leaving)
            _controller->handleAnswer(letter);
    });
    connect(_answerRow, &ExamAnswerRow::previousClicked, this, [this] {
        if (!_leaving)
            _controller->handlePrevious();
    });
    connect(_answerRow, &ExamAnswerRow::nextClicked, this, [this] {
        if (!_leaving)
            _controller->handleNext();
    });
    connect(_operationBar, &ExamOperationBar::submitClicked, this, [this] {
        if (!_leaving)
            _controller->handleExamCommit();
    });

    connect(_controller, &ExamController::currentIndexChanged, this, &ExamPage::scheduleRefresh);
    connect(_controller, &ExamController::selectedAnswersChanged, this, &ExamPage::scheduleRefresh);
    connect(_controller, &ExamController::showResultChanged, this, &ExamPage::scheduleRefresh);
    // Only the time label follows the countdown.
    connect(_controller, &ExamController::remainingSecondsChanged, _candidate,
            &ExamCandidatePanel::setRemainingSeconds);
    connect(_controller, &ExamController::handedIn, this, &ExamPage::onHandedIn);
}

// ---------------------------------------------------------------- scale

void ExamPage::onScaleReady() {
    applyScale();
    refresh();
}

double ExamPage::fitUnits(QSizeF window) {
    if (window.width() <= 0 || window.height() <= 0)
        return kUnitScale;
    const double fit = qMin(window.width() / kDesignWidthUnits, window.height() / kDesignHeightUnits);
    return std::clamp(fit, 1.0, 6.0);
}

double ExamPage::fitUnitsNow() {
    const ScreenUtil& screen = ScreenUtil::getInstance();
    return fitUnits(QSizeF(screen.width, screen.height));
}

double ExamPage::windowUnits() const {
    return fitUnitsNow();
}

void ExamPage::onBecameCurrent() {
    Registry::put<ExamController>(_controller);
}

void ExamPage::applyScale() {
    _header->applyScale();
    _candidate->applyScale();
    _questionPanel->applyScale();
    _answerRow->applyScale();
    _grid->applyScale();
    _operationBar->applyScale();
    _picture->applyScale();
    const int side = theme::scaled(kSidePaddingUnits);
    _body->layout()->setContentsMargins(side, theme::scaled(kColumnGapUnits), side, 0);
    auto* row = static_cast<QHBoxLayout*>(_body->layout()->itemAt(0)->layout());
    row->setSpacing(theme::scaled(kColumnGapUnits));
    row->setContentsMargins(0, 0, 0, theme::scaled(kColumnGapUnits));
    static_cast<QVBoxLayout*>(_section->layout())->setSpacing(theme::scaled(kSectionGapUnits));
    _pictureStrip->setFixedHeight(theme::scaled(kPictureStripUnits));
    // The grid keeps room for readable numbers; the question section takes the rest.
    _grid->setMinimumWidth(theme::scaled(kGridMinWidthUnits));
    // Sizes set while the page was still hidden did not reach the layouts' cached size hints (a hidden
    // widget's geometry changes are not passed up): measure everything again.
    // The grid places its cells itself.
    for (QWidget* w : _content->findChildren<QWidget*>())
        if (w->parentWidget() == nullptr || w->parentWidget()->layout())
            w->updateGeometry();
    for (QLayout* layout : _content->findChildren<QLayout*>())
        layout->invalidate();
}

// ---------------------------------------------------------------- drawing the exam

void ExamPage::scheduleRefresh() {
    if (_refreshPending)
        return;
    _refreshPending = true;
    // One redraw for the several changes a single step makes.
    QMetaObject::invokeMethod(this, &ExamPage::refresh, Qt::QueuedConnection);
}

void ExamPage::refresh() {
    _refreshPending = false;
    if (!isReady())
        return; // drawn when the page factor is in place
    const int index = _controller->currentIndex();
    const std::optional<QuestionModel>& question = _controller->currentQuestion();
    if (index != _shownIndex) {
        // A new question: its text, hints and picture. Answering alone redraws the answer row only.
        QWidget* focus = QApplication::focusWidget();
        const bool focusInRow = focus && _answerRow->isAncestorOf(focus);
        _shownIndex = index;
        _questionPanel->setQuestion(question, index + 1);
        _operationBar->setQuestionType(question ? question->type : QString(),
                                       question ? question->getQuestionTypeStr() : QString());
        const QString image = question ? question->image.value_or(QString()) : QString();
        if (image.trimmed().isEmpty()) {
            _picture->hide();
        } else {
            _picture->setPath(image);
            _picture->show();
        }
        refreshAnswers();
        // An answer button that had the keyboard may be gone with the old question: the page takes it.
        if (focusInRow) {
            QWidget* now = QApplication::focusWidget();
            if (!now || !now->isVisible())
                setFocus(Qt::OtherFocusReason);
        }
    } else {
        refreshAnswers();
    }
    emit questionShown();
}

void ExamPage::refreshAnswers() {
    _answerRow->setState(_controller->currentQuestion(), _controller->selectedAnswers(),
                         _controller->showResult());
}

void ExamPage::fixTabOrder() {
    // Once: Tab passes over the hidden controls (answer buttons a question does not have, the picture of a
    // question without one, the cells past a short last block), so the order never needs redoing.
    QList<QWidget*> chain{_header->backButton()};
    chain << _answerRow->tabOrder();
    for (ExamGridCell* cell : _grid->cells())
        chain << cell;
    chain << _operationBar->submitButton() << _picture;
    for (qsizetype i = 0; i + 1 < chain.size(); ++i)
        QWidget::setTabOrder(chain[i], chain[i + 1]);
}

// ---------------------------------------------------------------- hand-in and leaving

void ExamPage::onHandedIn(const ExamOutcome& outcome) {
    if (!Navigator::isShown(this))
        return;
    _leaving = true;
    _merged = true; // the controller started the merge with the hand-in
    closeLeaveDialog();
    // The result page opens over the page under this one and sets the same page factor for itself.
    restoreScale();
    routes::replaceWithExamResult(this, outcome);
}

void ExamPage::leave() {
    if (_leaving || _askingToLeave)
        return; // asked already, or on the way out
    runDetached(askAndLeave());
}

QCoro::Task<void> ExamPage::askAndLeave() {
    QPointer<ExamPage> self(this);
    _askingToLeave = true;
    OverlayHost* host = OverlayHost::of(this);
    const QSize window = host && host->surface() ? host->surface()->size() : size();
    const std::function<QWidget*()> builder = [self, window] {
        QWidget* dialog = buildLeaveExamDialog(window);
        if (self)
            self->_leaveDialog = dialog;
        return dialog;
    };
    const QVariant answer = co_await showCustomDialog(this, builder, true, theme::color::barrier);
    if (!self)
        co_return;
    _askingToLeave = false;
    _leaveDialog = nullptr;
    if (!answer.toBool() || _leaving || _controller->isHandedIn() || !Navigator::isShown(this))
        co_return;
    leaveNow();
}

void ExamPage::leaveNow() {
    _leaving = true;
    _controller->stopCountdown();
    _controller->stopAudioPlay();
    if (!std::exchange(_merged, true))
        _controller->updateCachedWrongQuestion();
    restoreScale();
    Navigator::popPage(this);
}

void ExamPage::closeLeaveDialog() {
    if (_leaveDialog)
        closeDialog(_leaveDialog, false);
    _leaveDialog = nullptr;
}

QCoro::Task<void> ExamPage::prepareWindowClose() {
    QPointer<ExamPage> self(this);
    debugPrint(QStringLiteral("【模拟考试页】收到窗口关闭请求，savedScale=") +
               formatScaleNumber(savedScale()));
    _leaving = true;
    _controller->stopCountdown();
    _controller->stopAudioPlay();
    // A window close cannot wait for an answer: the wrong answers are kept without asking.
    if (!std::exchange(_merged, true))
        co_await _controller->mergeWrongBook();
    if (!self)
        co_return;
    restoreScale();
}

// ---------------------------------------------------------------- keyboard

void ExamPage::answerFromKey(const QString& letter) {
    // The question decides (its row may still show the previous question until the next turn).
    const std::optional<QuestionModel>& question = _controller->currentQuestion();
    if (question && answerLetters(*question).contains(letter))
        _controller->handleAnswer(letter);
}

void ExamPage::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const int key = event->key();
    if (modifiers != Qt::NoModifier || _leaving || (!isReady() && key != Qt::Key_Escape)) {
        QWidget::keyPressEvent(event);
        return;
    }
    const bool repeat = event->isAutoRepeat();
    // The arrows follow the mirrored terminal: in right-to-left "下一题" lies to the left.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    if (key >= Qt::Key_A && key <= Qt::Key_D) {
        if (!repeat)
            answerFromKey(QString(QChar(u'A' + (key - Qt::Key_A))));
    } else if (key >= Qt::Key_1 && key <= Qt::Key_4) {
        if (!repeat)
            answerFromKey(QString(QChar(u'A' + (key - Qt::Key_1))));
    } else if (key == (rightToLeft ? Qt::Key_Right : Qt::Key_Left)) {
        _controller->handlePrevious();
    } else if (key == (rightToLeft ? Qt::Key_Left : Qt::Key_Right) || key == Qt::Key_Return ||
               key == Qt::Key_Enter) {
        _controller->handleNext();
    } else if (key == Qt::Key_Escape) {
        if (!repeat)
            leave();
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void ExamPage::paintEvent(QPaintEvent*) {
    // Nothing: the scaler covers the page, white before the first frame and the exam body after it.
}
