#pragma once
// The practice screen: one question at a time in a white card under the blue header, and a bottom bar
// with navigation, the session tally and the tools (answer card, skill tip, reading aloud, key words,
// settings). The page owns its PracticeController (registered for lookup while it lives), shows the
// skill dialog after each wrong answer, and saves the wrong book and the collection on every way out:
// the header's back button and Escape (the page goes at once, the save runs on in the background), and a
// close of the window (which waits for it).
//
// The page is drawn at a fixed enlargement of its design units whatever the window size (page factor
// 2 / the window factor), set before its first real frame and restored when it closes.
#include "domain/study_session.h"
#include "models/question_model.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "services/question_pager.h"
#include "widgets/scaled_page.h"
#include "widgets/window_close_guard.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

class AudioPlayer;

class PracticeBottomBar;
class PracticeController;
class QuestionBodyView;
class QuestionHeaderBar;
class QVBoxLayout;

class StudyLists;

class PracticePage : public ScaledPage, public WindowCloseGuard {
    Q_OBJECT
public:
    // The page factor times the window factor: how many pixels a design unit takes on this page.
    static constexpr double kUnitScale = 2.0;
    // After opening: when the study records start loading, and when wrong answers start showing the
    // skill dialog.
    static constexpr int kLoadDelayMs = 200;
    static constexpr int kWatchDelayMs = 300;
    // The card's margin around the question, design units.
    static constexpr double kCardMarginUnits = 8;
    // How long a notice (a recording that cannot be heard) stays: long enough to read.
    static constexpr int kNoticeMs = 3500;

    // `questions` is shared with the caller (it sees the learner's answers) and holds at least one
    // question. `audioPlayer` is for tests; the controller makes a real one when it is null.
    // `options` give the page a title of its own (else the session's) and a pager, whose questions
    // then stand in for `questions`.
    PracticePage(StudyLists* lists, StudySession session, SubjectType subject, VehicleType vehicle,
                 std::shared_ptr<QuestionList> questions, AudioPlayer* audioPlayer = nullptr,
                 QWidget* parent = nullptr, PracticeOptions options = {});
    ~PracticePage() override;

    PracticeController* controller() const { return _controller; }
    QuestionHeaderBar* header() const { return _header; }
    QuestionBodyView* body() const { return _body; }
    PracticeBottomBar* bottomBar() const { return _bottomBar; }
    StudySession session() const { return _session; }

    // Leaving has started (back, Escape or a window close): the page saves and then goes.
    bool isLeaving() const { return _leaving; }
    bool isSkillDialogShowing() const { return _skillDialogShowing; }

    // The header's back action (also Escape): stops the recording, starts the save (it runs on after the
    // page has gone), restores the scale and closes the page at once.
    void leave() override;
    // The window is closing: the same save (joined when leaving is already under way) and the scale.
    QCoro::Task<void> prepareWindowClose() override;

    void openAnswerCard();
    void openSkillTip();
    void openSettings();

    // Sizes and fonts of every part for the current window and page factor.
    void applyScale() override;

signals:
    // The body shows the controller's current state (after the coalesced redraw).
    void bodyRefreshed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    // The page is built in these steps, in this order.
    void buildContent(const QString& title, const QString& subtitle);
    void connectControls();
    void connectController();
    QCoro::Task<void> presentAnalysisDialog(QuestionModel question);
    void onScaleReady() override;
    void onBecameCurrent() override;
    bool mayReapplyScale() const override { return !_leaving; }
    void onAnalysisRequested(bool requested);
    void startWatchingAnalysis();
    void scheduleRefresh();
    void refreshBody();
    void refreshTally();
    void refreshProgress();
    void refreshCollected();
    void fixTabOrder();
    void answerFromKey(const QString& letter);

    StudySession _session;
    bool _leaving = false;
    bool _skillDialogShowing = false;
    bool _watching = false;
    bool _refreshPending = false;
    // What the body shows, to tell a new question or font size (scrolled back to the top) from a redraw.
    int _shownIndex = -1;
    std::optional<int> _shownId;
    int _shownFontSize = 0;

    PracticeController* _controller;
    QWidget* _content;
    QuestionHeaderBar* _header;
    QVBoxLayout* _cardArea;
    QWidget* _card;
    QuestionBodyView* _body;
    PracticeBottomBar* _bottomBar;
};
