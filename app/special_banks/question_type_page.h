#pragma once
// The question-type page (专项练习): one tile per question type of a subject — 单选题, 判断题, 多选题
// (subject 4 only) and 图片题 — three per row; a tap loads the subject's questions of that type for the
// current vehicle type and practises them in order.
//
// The page draws at page factor 2 (set before its first real frame), sets it again when it becomes the
// current page with another factor in force, and restores the factor it found when it closes.
#include "models/question_type_model.h"
#include "models/subject_type.h"

#include "widgets/scaled_page.h"

#include <QCoroTask>
#include <QWidget>

class CardGrid;
class PageTitleBar;
class QScrollArea;
class Spinner;
class TapButton;
class TypeCard;
struct TypeCardLook;

namespace question_types {
// The tiles of `subject`, in order: 单选题 (1), 判断题 (2), 多选题 (3, subject 4 only), 图片题 (4).
QList<QuestionTypeModel> tilesFor(const SubjectType& subject);
// Colours and symbol of a tile by its id (any other id: grey with three dots).
TypeCardLook lookFor(int id);
} // namespace question_types

class QuestionTypePage : public ScaledPage {
    Q_OBJECT
public:
    static constexpr double kPageScale = 2;
    static constexpr double kTitleBarUnits = 55;
    // The tiles appear this long after the page opens.
    static constexpr int kTilesDelayMs = 200;
    // A failed load's notice stays long enough to read.
    static constexpr int kLoadFailedNoticeMs = 3500;

    explicit QuestionTypePage(SubjectType subject, QWidget* parent = nullptr);
    ~QuestionTypePage() override;

    const SubjectType& subject() const { return _subject; }
    const QList<QuestionTypeModel>& tiles() const { return _tiles; }
    QList<TapButton*> tileButtons() const;
    TypeCard* tileCard(int index) const;
    PageTitleBar* titleBar() const { return _titleBar; }
    bool isLoading() const { return _loading; }

    // A tile's action: nothing without a vehicle type or while a load runs; else load its questions and,
    // when there are any, practise them in order over this page. A failed load says whether the server could
    // not be reached or answered an error.
    QCoro::Task<void> handleItemTap(QuestionTypeModel questionType);

    void applyScale() override;

private:
    void showTiles();
    void refreshNames();
    void setLoading(bool loading);

    SubjectType _subject;
    QList<QuestionTypeModel> _tiles;
    bool _loading = false;

    QWidget* _content;
    PageTitleBar* _titleBar;
    QScrollArea* _scroller;
    CardGrid* _grid;
    Spinner* _spinner;
};
