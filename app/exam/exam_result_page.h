#pragma once
// The result of a handed-in mock exam: pass or fail, the score against the paper's full mark and pass
// mark, time used and wrong answers, and the ways on: retry this exam's wrong questions, sit the same
// paper again, or go home. The record was stored at hand-in; this page only shows it.
//
// The page scores the paper kScoreDelayMs after it opens ("正在统计…" until then), fits its design into
// the window (pixels per design unit from the window's width and height) and puts back the factor it
// found when it goes. It is left only through its buttons: Escape does nothing here.
#include "domain/exam_paper.h"
#include "widgets/scaled_page.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;
class StudyLists;
class QVBoxLayout;
class TapButton;

class ExamResultPage : public ScaledPage {
    Q_OBJECT
public:
    // Pixels per design unit when the window's size is not known yet.
    static constexpr double kUnitScale = 2.0;
    // The design the window must hold, in design units: the card and the buttons under it.
    static constexpr double kDesignWidthUnits = 560;
    static constexpr double kDesignHeightUnits = 380;
    // Pixels per design unit for a window of `window` logical pixels.
    static double fitUnits(QSizeF window);
    // The same for the window as it is now.
    static double fitUnitsNow();
    // How long "正在统计…" shows before the score.
    static constexpr int kScoreDelayMs = 300;
    // The widest the card and the buttons under it get, design units.
    static constexpr double kCardMaxWidthUnits = 520;
    // The height of the buttons under the card, design units.
    static constexpr double kButtonHeightUnits = 34;

    // `lists` (may be null) tells when the exam's log reaches the server; until it has, the page says so.
    explicit ExamResultPage(ExamOutcome outcome, StudyLists* lists = nullptr, QWidget* parent = nullptr);
    ~ExamResultPage() override;

    const ExamOutcome& outcome() const { return _outcome; }

    // Until the score is worked out.
    bool isComputing() const { return !_score.has_value(); }
    const std::optional<ExamScore>& score() const { return _score; }
    bool isPassed() const { return _score && _score->passed; }
    // 错题数: the ids judged wrong in the exam.
    int wrongCount() const { return int(_outcome.wrongIds.size()); }

    // A button's navigation is under way: further taps are ignored.
    bool isNavigating() const { return _navigating; }

    // "本次考试错题重练": this exam's wrong questions, answers cleared, as wrong-question practice in
    // place of this page; a toast when none of them is on the paper.
    void handleRetryWrongThisExam();
    // "重新考试": the same paper with every answer cleared, in place of this page, with the full time.
    void handleRestart();
    // "返回首页": closes this page; the screen that started the exam shows again.
    void goHome();

    // What the page shows (for tests and accessibility).
    QString statusText() const;
    QColor statusColor() const;
    QLabel* scoreLabel() const { return _scoreValue; }
    QLabel* passMarkLabel() const { return _passMark; }
    QLabel* totalLabel() const { return _totalValue; }
    QLabel* costLabel() const { return _costValue; }
    QLabel* wrongCountLabel() const { return _wrongValue; }
    QLabel* summaryLabel() const { return _summary; }
    // "成绩未上传，联网后自动上传", shown while the exam's log has not reached the server.
    QLabel* uploadNoticeLabel() const { return _uploadNotice; }
    bool showsUploadNotice() const;
    // "考试时间到，已自动交卷", shown when the clock handed the paper in.
    QLabel* timeUpNoticeLabel() const { return _timeUpNotice; }
    // The whole time was used: the clock handed the paper in.
    bool ranOutOfTime() const;
    // Null when there are no wrong ids.
    TapButton* retryButton() const { return _retry; }
    TapButton* restartButton() const { return _restart; }
    TapButton* homeButton() const { return _home; }
    Qt::LayoutDirection textDirection() const { return _direction; }

    // Sizes and fonts of every part for the current window and page factor.
    void applyScale() override;

signals:
    // The score is shown.
    void scored();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    // The page is built in these steps, in this order.
    void buildScroller();
    void buildCard(bool chinese);
    void buildButtons();
    void computeScore();
    void refreshStatus();
    void refreshUploadNotice();
    void onReplacedPageGone();
    void onBecameCurrent() override;
    bool mayReapplyScale() const override { return !_navigating; }
    double windowUnits() const override;
    void fitColumn();
    // Starts a navigation once: false (and nothing happens) while one is under way or the page is no
    // longer the one shown.
    bool beginNavigation();

    ExamOutcome _outcome;
    std::optional<ExamScore> _score;
    Qt::LayoutDirection _direction = Qt::LeftToRight;

    bool _navigating = false;

    QWidget* _content;
    QScrollArea* _scroll;
    QWidget* _column;
    QWidget* _card;
    QWidget* _pill;
    QLabel* _scoreValue;
    QLabel* _scoreUnit;
    QLabel* _passMark;
    QWidget* _stats;
    QLabel* _totalValue;
    QLabel* _totalCaption;
    QLabel* _costValue;
    QLabel* _costCaption;
    QLabel* _wrongValue;
    QLabel* _wrongCaption;
    QLabel* _summary;
    QLabel* _uploadNotice;
    QLabel* _timeUpNotice;
    QPointer<StudyLists> _lists;
    TapButton* _retry = nullptr;
    TapButton* _restart;
    TapButton* _home;
    QList<QLabel*> _buttonLabels;

    QTimer _scoreTimer;
    // The page this one replaced (the exam page), while it lingers until its deferred deletion.
    QPointer<QWidget> _replaced;
};
