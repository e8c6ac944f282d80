#pragma once
// The three-ability test page (三力题库) for older drivers renewing a licence: a banner, two round
// buttons — 顺序练习 over the whole three-ability bank and a 20-question 模拟考试 — the facts of the
// test, a red error line and the vehicle type in use. Errors stay on the page (no toasts).
//
// The page keeps the page factor it found when it opened (the home screen's), puts it back whenever it
// becomes the current page again, and restores it when it closes.
#include "models/exam_setting_model.h"
#include "models/study_mode.h"
#include "models/subject_type.h"
#include "models/vehicle_type.h"

#include "widgets/scaled_page.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

class PageTitleBar;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class Spinner;
class TapButton;

namespace three_ability {
// The mock exam: 10 true/false and 10 single-choice questions at 5 points each, 20 minutes, pass 90.
inline constexpr int kMockQuestionCount = 20;
inline constexpr int kMockSettingId = 90;
// The mock exam's setting for the vehicle type and subject it runs under.
ExamSettingModel mockSetting(const VehicleType& vehicle, const SubjectType& subject);
} // namespace three_ability

class ThreeAbilityPage : public ScaledPage {
    Q_OBJECT
public:
    // Design units of the parts the tests and pictures measure.
    static constexpr double kTitleBarUnits = 72;
    static constexpr double kBannerUnits = 280;
    static constexpr double kRoundButtonUnits = 220;

    // Error texts.
    static QString noQuestionsText();
    static QString configErrorText();

    explicit ThreeAbilityPage(StudyMode mode = StudyMode::threeAbility, QWidget* parent = nullptr);
    ~ThreeAbilityPage() override;

    QString title() const;
    StudyMode mode() const { return _mode; }
    const std::optional<SubjectType>& currentSubject() const { return _subject; }
    bool isLoading() const { return _loading; }
    // The red line under the buttons; empty when there is none.
    QString errorText() const { return _error; }
    // "车型：" and the vehicle type's name.
    QString vehicleText() const;

    PageTitleBar* titleBar() const { return _titleBar; }
    TapButton* practiceButton() const { return _practiceButton; }
    TapButton* mockButton() const { return _mockButton; }

    // The round buttons' actions: load the questions and open the practice (in order) or the exam page
    // over this page. A tap while either is loading does nothing.
    QCoro::Task<void> startPractice();
    QCoro::Task<void> startMock();

    void applyScale() override;

signals:
    // The loading flag or the error line changed.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent*) override;

private:
    // The content is built in these steps, in this order.
    void buildBanner();
    void buildFactsCard();
    void buildStatusLines();
    void setLoading(bool loading);
    void setError(const QString& text);
    void refreshState();
    std::optional<VehicleType> currentVehicle() const;

    StudyMode _mode;
    QList<SubjectType> _subjects;
    std::optional<SubjectType> _subject;
    bool _loading = false;
    QString _error;

    PageTitleBar* _titleBar;
    QScrollArea* _scroller;
    QWidget* _content;
    QVBoxLayout* _column;
    QWidget* _banner;
    QLabel* _bannerTitle;
    QLabel* _bannerSubtitle;
    QWidget* _buttonRow;
    TapButton* _practiceButton;
    TapButton* _mockButton;
    QWidget* _factsCard;
    QWidget* _statusLine;
    Spinner* _spinner;
    QLabel* _errorLine;
    QLabel* _vehicleLine;
};
