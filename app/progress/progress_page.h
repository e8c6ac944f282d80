#pragma once
// "学习记录": the learner's progress for one subject and vehicle type — the estimated exam score with its
// range and whether it is time to sit the real exam, the mock-exam scores over time against the pass
// line with the pass rate of the recent ones, and accuracy and coverage per question category. Drawn from
// the study history at once; the bank's category sizes (for coverage and weights) and the learner's exam
// logs kept on the server (merged with the exams stored here) follow from the server.
//
// A selector at the top switches between the subjects and the special banks; a special bank shows its
// own mock exams only (it has neither the categories nor the paper the estimate is about).
#include "models/subject_type.h"
#include "models/vehicle_type.h"
#include "progress/progress_data.h"
#include "widgets/scaled_page.h"

#include <QColor>
#include <QCoroTask>
#include <QFont>
#include <QList>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QuestionHeaderBar;
class QVBoxLayout;

class ProgressPage : public ScaledPage {
    Q_OBJECT
public:
    // Design units are drawn this many pixels each, whatever the window size.
    static constexpr double kUnitScale = 2.0;

    ProgressPage(SubjectType subject, VehicleType vehicle, QWidget* parent = nullptr);
    ~ProgressPage() override;

    const ProgressData& data() const { return _data; }
    const SubjectType& subject() const { return _subject; }
    // Shows the progress of another subject or special bank (what the selector does).
    void showSubject(const SubjectType& subject);
    // The subjects and banks the selector offers, in its order.
    static QList<SubjectType> selectableSubjects();
    QComboBox* subjectSelector() const { return _selector; }
    // The estimate and the category cards are shown (a subject's own bank).
    bool showsEstimate() const { return _estimateCard != nullptr; }
    QuestionHeaderBar* header() const { return _header; }
    // The bank's category sizes and the server's exam logs have arrived (or failed).
    bool isComplete() const { return _totalsDone && _serverExamsDone; }
    // Whether the exams shown include the server's logs (false while they load and when the server
    // could not give them).
    bool showsServerExams() const { return _serverExams.has_value(); }
    // The texts shown, for tests: the estimate line, the verdict, the pass rate, the empty-state lines.
    QString estimateText() const;
    QString verdictText() const;
    QString passRateText() const;
    bool showsExamChart() const;
    bool showsCategoryChart() const;
    QChartView* examChart() const { return _examChart; }
    QChartView* categoryChart() const { return _categoryChart; }

signals:
    // The page shows new data (after opening and after the bank's sizes arrived).
    void refreshed();

protected:
    void applyScale() override;
    // The cards are built once the page factor is in force.
    void onScaleReady() override { rebuild(); }
    void paintEvent(QPaintEvent*) override;

private:
    // rebuild()'s cards and charts, with the sizes each part takes at the factor in force.
    void sized(std::function<void()> size);
    QLabel* textLabel(const QString& text, double units, const QColor& colour, QWidget* parent,
                      QFont::Weight weight = QFont::Normal);
    QWidget* card(const QString& objectName, const QString& title, QWidget* parent, QVBoxLayout** body);
    QChartView* chartView(QChart* chart, QWidget* parent);
    QWidget* buildEstimateCard();
    QWidget* buildExamCard();
    QChart* buildExamChart();
    QWidget* buildCategoryCard();
    QChart* buildCategoryChart();
    QCoro::Task<void> loadBankTotals(quint64 generation);
    QCoro::Task<void> loadServerExams(quint64 generation);
    // What the page shows now: the paper's size, then the history and the loads from the server.
    void start();
    bool isSpecialBank() const { return _subject.bank != QuestionBank::subject; }
    void reload();
    void rebuild();

    SubjectType _subject;
    VehicleType _vehicle;
    // Bumped at every change of subject: loads for an earlier one are dropped.
    quint64 _generation = 0;
    QComboBox* _selector = nullptr;
    QHBoxLayout* _selectorRow = nullptr;
    QScrollArea* _scroll = nullptr;
    QWidget* _estimateCard = nullptr;
    int _paperQuestions = 0;
    int _paperTotal = 0;
    QMap<int, int> _bankTotals;
    std::optional<QList<CategoryTally>> _tallies; // read from the history once
    std::optional<QList<ServerExamLog>> _serverExams;
    ProgressData _data;
    bool _totalsDone = false;
    bool _serverExamsDone = false;
    QWidget* _content;
    QuestionHeaderBar* _header;
    QWidget* _cards;
    QVBoxLayout* _cardsLayout;
    QList<QWidget*> _cardList;
    std::vector<std::function<void()>> _sizers;
    QLabel* _estimate = nullptr;
    QLabel* _verdict = nullptr;
    QLabel* _passRate = nullptr;
    QChartView* _examChart = nullptr;
    QChartView* _categoryChart = nullptr;
};
