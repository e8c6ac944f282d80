#pragma once
// The traffic-sign browser (交通图标技巧): the sign categories in a sidebar with the number of signs in
// each, the signs of the chosen category eight to a row with their pictures, and a detail dialog that pages
// through the category. Read only: nothing is stored.
//
// The page draws at page factor 3 and sets it again whenever it becomes the current page; it leaves the
// factor to the page under it when it closes.
#include "models/traffic_sign_models.h"
#include "question_views/symbol_icons.h"

#include "widgets/scaled_page.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <optional>

class CardGrid;
class PageTitleBar;
class QScrollArea;
class QVBoxLayout;
class SignPicture;
class Spinner;
class TapButton;

namespace traffic_signs {
struct CategoryMark {
    Symbol symbol;
    QColor color; // when the entry is not selected; white when it is
};
// 1 warning triangle (orange), 2 no-entry (red), 3 information (blue), 4 direction (green), 5 three dots
// (purple), any other a question mark (grey).
CategoryMark markFor(int categoryId);
// The green of the selected entry and of the detail dialog's header.
QColor selectionGreen();
} // namespace traffic_signs

class TrafficSignPage : public ScaledPage {
    Q_OBJECT
public:
    static constexpr double kPageScale = 3;
    static constexpr double kTitleBarUnits = 24;
    static constexpr double kSidebarUnits = 200;
    static constexpr double kEntryUnits = 60;
    static constexpr int kColumns = 8;
    static inline const QString kLoadFailedPrefix = QStringLiteral("加载数据失败: ");

    explicit TrafficSignPage(QWidget* parent = nullptr);
    ~TrafficSignPage() override;

    const QList<TrafficSignType>& categories() const { return _categories; }
    const QList<TrafficSign>& signs() const { return _signs; }
    std::optional<int> selectedCategoryId() const { return _selectedCategoryId; }
    // The signs in the grid: those of the selected category, in server order.
    const QList<TrafficSign>& shownSigns() const { return _shown; }
    bool isLoading() const { return _loading; }

    PageTitleBar* titleBar() const { return _titleBar; }
    QList<TapButton*> sidebarButtons() const;
    QList<TapButton*> gridButtons() const;
    QList<SignPicture*> gridPictures() const;
    // Every picture of the grid has arrived or will not.
    bool arePicturesSettled() const;

    // Loads the categories, then the signs (started on open).
    QCoro::Task<void> load();
    void selectCategory(int id);
    // Opens the detail dialog on sign `index` of the grid.
    void openDetail(int index);

    void applyScale() override;

signals:
    // The lists, the selection or the loading flag changed.
    void stateChanged();
    // The grid's pictures are all settled.
    void picturesSettled();

private:
    void setLoading(bool loading);
    void rebuildSidebar();
    void rebuildGrid();
    void refreshSidebarSelection();
    void onPictureSettled();

    QList<TrafficSignType> _categories;
    QList<TrafficSign> _signs;
    QList<TrafficSign> _shown;
    std::optional<int> _selectedCategoryId;
    bool _loading = false;

    QWidget* _content;
    PageTitleBar* _titleBar;
    QWidget* _body;
    QWidget* _sidebar;
    QScrollArea* _sidebarScroller;
    QVBoxLayout* _sidebarColumn;
    QList<TapButton*> _entries;
    QScrollArea* _gridScroller;
    CardGrid* _grid;
    Spinner* _spinner;
};
