#pragma once
// The mock exam screen, laid out like the official exam terminal: the candidate panel (hall, desk,
// candidate, time left), the question with its answer row, the grid of all questions, the operation bar
// with "交卷", and the picture strip. The page owns its ExamController and forwards every tap to it; on
// hand-in the result page takes its place.
//
// Leaving before hand-in (the header's back button or Escape) asks "确定退出考试？" first; a window
// close cannot wait for an answer and keeps the wrong answers without asking. Either way the countdown
// stops with the page and the wrong answers go into the wrong book. The page fits its design into the
// window (pixels per design unit from the window's width and height, so the terminal grows with the
// window and keeps its proportions) and puts the previous factor back when it goes.
#include "domain/exam_paper.h"
#include "widgets/scaled_page.h"
#include "widgets/window_close_guard.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class AudioPlayer;
class ExamAnswerRow;
class ExamCandidatePanel;
class ExamController;
class ExamOperationBar;
class ExamQuestionGrid;
class ExamQuestionPanel;
class QuestionHeaderBar;
class ZoomableImage;

class StudyLists;

class ExamPage : public ScaledPage, public WindowCloseGuard {
    Q_OBJECT
public:
    // Pixels per design unit when the window's size is not known yet.
    static constexpr double kUnitScale = 2.0;
    // The design the window must hold, in design units: the header, the row of panels with a question of
    // four options, the operation bar and the picture strip one above the other; the candidate panel, the
    // narrowest question section and a grid with readable numbers side by side.
    static constexpr double kDesignWidthUnits = 560;
    static constexpr double kDesignHeightUnits = 430;
    // The grid never gets narrower than this (ten columns of three-digit numbers and the row headers).
    static constexpr double kGridMinWidthUnits = 186;
    // Design sizes of the fixed parts.
    static constexpr double kSidePaddingUnits = 10;
    static constexpr double kColumnGapUnits = 6;
    static constexpr double kSectionGapUnits = 8;
    static constexpr double kPictureStripUnits = 120;
    static constexpr double kPictureWidthUnits = 160;
    static constexpr double kPictureHeightUnits = 110;

    // `setting` is the exam's setting; the page sits the paper made of `questions` (not empty), whose
    // counts and pass mark come from paperSetting. `audioPlayer` is for tests.
    ExamPage(StudyLists* lists, SubjectType subject, VehicleType vehicle, ExamSettingModel setting,
             QuestionList questions, AudioPlayer* audioPlayer = nullptr, QWidget* parent = nullptr);
    ~ExamPage() override;

    ExamController* controller() const { return _controller; }
    QuestionHeaderBar* header() const { return _header; }
    ExamCandidatePanel* candidatePanel() const { return _candidate; }
    ExamQuestionPanel* questionPanel() const { return _questionPanel; }
    ExamAnswerRow* answerRow() const { return _answerRow; }
    ExamQuestionGrid* grid() const { return _grid; }
    ExamOperationBar* operationBar() const { return _operationBar; }
    // The picture of the current question (hidden when it has none).
    ZoomableImage* picture() const { return _picture; }

    bool isLeaving() const { return _leaving; }
    // "确定退出考试？" is open.
    bool isAskingToLeave() const { return _askingToLeave; }

    // The header's back action (also Escape): asks first, then stops the countdown, keeps the wrong
    // answers, restores the scale and closes the page.
    void leave() override;
    // The window is closing: stop the countdown, keep the wrong answers (waited for) and the scale.
    QCoro::Task<void> prepareWindowClose() override;

    // Sizes and fonts of every part for the current window and page factor.
    void applyScale() override;

    // Pixels per design unit for a window of `window` logical pixels.
    static double fitUnits(QSizeF window);
    // The same for the window as it is now.
    static double fitUnitsNow();

signals:
    // The parts show the controller's current question (after the coalesced redraw).
    void questionShown();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    // The page is built in these steps.
    void buildBody(const VehicleType& vehicle, const SubjectType& subject);
    void setKeyboardRules();
    void connectControls();
    QCoro::Task<void> askAndLeave();
    void leaveNow();
    void closeLeaveDialog();
    void onHandedIn(const ExamOutcome& outcome);
    void onScaleReady() override;
    void onBecameCurrent() override;
    bool mayReapplyScale() const override { return !_leaving; }
    double windowUnits() const override;
    void scheduleRefresh();
    void refresh();
    void refreshAnswers();
    void fixTabOrder();
    void answerFromKey(const QString& letter);

    bool _leaving = false;
    bool _merged = false;
    bool _askingToLeave = false;
    bool _refreshPending = false;
    int _shownIndex = -1;
    QPointer<QWidget> _leaveDialog;

    ExamController* _controller;
    QWidget* _content;
    QuestionHeaderBar* _header;
    QWidget* _body;
    ExamCandidatePanel* _candidate;
    QWidget* _section;
    ExamQuestionPanel* _questionPanel;
    ExamAnswerRow* _answerRow;
    ExamQuestionGrid* _grid;
    ExamOperationBar* _operationBar;
    QWidget* _pictureStrip;
    ZoomableImage* _picture;
};
