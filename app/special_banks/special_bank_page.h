#pragma once
// The page of a special question bank — 满分学习 (full-score study) or 注销恢复 (licence cancellation
// recovery); one implementation configured per bank. It asks the bank for its vehicle categories, settles
// on the category of the current vehicle type (or the first), shows how many questions the bank holds per
// question type as a grid of cards, and practises up to 50 random questions of a type when its card is
// tapped. Messages are snack bars.
//
// The page draws at page factor 2 and restores the factor it found when it closes; the cancellation-
// recovery page also sets 2 again whenever it becomes the current page.
#include "models/full_score_models.h"
#include "models/question_model.h"
#include "models/subject_type.h"

#include "widgets/scaled_page.h"

#include <QCoroTask>
#include <QJsonValue>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class CardGrid;
class PageTitleBar;
class QLabel;
class QScrollArea;
class SpecialBankService;
class Spinner;
class TapButton;
class TypeCard;
struct TypeCardLook;

// A vehicle category of a special bank.
struct BankCategory {
    std::optional<int> id;
    QString name;
    bool operator==(const BankCategory&) const = default;
};

// What differs between the banks.
struct SpecialBankConfig {
    QString title; // also the name of the subject the practice runs under
    // The bank whose records the practice keeps.
    QuestionBank bank = QuestionBank::fullScore;
    const SpecialBankService* service = nullptr;
    // The categories of the configuration answer's "categories" (null or missing: none). Throws when the
    // list or a category cannot be read.
    std::function<QList<BankCategory>(const QJsonValue& categories)> readCategories;
    // The questions of a getTestQuestions answer in the common form. Throws when they cannot be read.
    std::function<QuestionList(const QJsonValue& data)> readQuestions;
    ScaledPage::Rules scale;

    static SpecialBankConfig fullScore();
    static SpecialBankConfig licenseRestore();
};

namespace special_bank {
// The wanted category when the bank has it, else the first; none when there are no categories.
std::optional<int> chooseCategory(const QList<BankCategory>& categories, std::optional<int> wanted);
// Colours and symbol of a type card: 1 a check in a circle (blue), 2 a filled radio button (green), any
// other three dots (grey).
TypeCardLook lookForType(int type);
// Questions a card practises.
inline constexpr int kPracticeCount = 50;
} // namespace special_bank

class SpecialBankPage : public ScaledPage {
    Q_OBJECT
public:
    static constexpr double kPageScale = 2;
    static constexpr double kTitleBarUnits = 40;
    // Notices, in the language in force.
    static QString configFailedPrefix();
    static QString questionsFailedPrefix();
    static QString noCategoryText();
    static QString noQuestionsText();
    // Shown in place of the grid when the bank has nothing to offer.
    static QString emptyText();

    // `categoryId`: the id of the current vehicle type, when there is one.
    SpecialBankPage(SpecialBankConfig config, std::optional<int> categoryId, QWidget* parent = nullptr);
    ~SpecialBankPage() override;

    const SpecialBankConfig& config() const { return _config; }
    const QList<BankCategory>& categories() const { return _categories; }
    const std::optional<BankStatistics>& statistics() const { return _statistics; }
    std::optional<int> selectedCategoryId() const { return _selectedCategoryId; }
    bool isLoading() const { return _loading; }
    PageTitleBar* titleBar() const { return _titleBar; }
    QList<TapButton*> cardButtons() const;
    TypeCard* card(int index) const;
    bool isEmptyHintShown() const;

    // Loads the categories, chooses one and starts loading its statistics (started on open).
    QCoro::Task<void> loadConfig();
    QCoro::Task<void> loadStatistics();
    // A card's action: up to 50 random questions of its type into the practice page. Ignored while a load
    // runs.
    QCoro::Task<void> startPractice(QuestionTypeCount typeCount);

    void applyScale() override;

signals:
    // The loading flag, the categories or the statistics changed.
    void stateChanged();

private:
    void setLoading(bool loading);
    void rebuildCards();
    void refreshBody();
    QString selectedCategoryName() const;

    SpecialBankConfig _config;
    std::optional<int> _categoryId;
    QList<BankCategory> _categories;
    std::optional<BankStatistics> _statistics;
    std::optional<int> _selectedCategoryId;
    bool _loading = false;
    bool _configLoaded = false;
    bool _statisticsSettled = false;

    QWidget* _content;
    PageTitleBar* _titleBar;
    QScrollArea* _scroller;
    CardGrid* _grid;
    Spinner* _spinner;
    QLabel* _emptyHint;
};
