#pragma once
// The practice page's bottom bar: "上一题" and "下一题", the session tally (a green badge with the
// right answers, a red one with the wrong answers, then number / total) and the tools, each an
// icon over a caption (the collect star shows whether the shown question is collected). When the bar is too
// narrow for all of it on one line, the tools take a line of their own above the rest; a line still too
// narrow for them scrolls sideways.
#include <QList>
#include <QWidget>

class PracticeIconView;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class TapButton;

// A rounded badge with a mark and a count, painted.
class TallyBadge : public QWidget {
    Q_OBJECT
public:
    TallyBadge(bool right, QWidget* parent = nullptr);
    int count() const { return _count; }
    void setCount(int count);
    QColor color() const;
    // Sizes follow the window and the page scale.
    void applyScale();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool _right;
    int _count = 0;
};

class PracticeBottomBar : public QWidget {
    Q_OBJECT
public:
    static constexpr double kHeightUnits = 58;

    enum class Tool { answerCard, collect, skillTip, readAloud, keyword, settings };

    explicit PracticeBottomBar(QWidget* parent = nullptr);
    ~PracticeBottomBar() override;

    void setTally(int right, int wrong);
    // "number/total".
    void setProgress(int number, int total);
    // The key-word tool shows whether marking is on.
    void setKeywordOn(bool on);
    // The star is filled while the shown question is in the collection.
    void setCollected(bool collected);
    bool isCollected() const { return _collected; }
    void applyScale();

    TapButton* previousButton() const { return _previous; }
    TapButton* nextButton() const { return _next; }
    TapButton* toolButton(Tool tool) const { return _tools.value(int(tool)); }
    TallyBadge* rightBadge() const { return _rightBadge; }
    TallyBadge* wrongBadge() const { return _wrongBadge; }
    QString progressText() const;
    bool isKeywordOn() const { return _keywordOn; }
    // The buttons in Tab order.
    QList<QWidget*> tabOrder() const;
    // Whether the tools need the sideways scroll (the bar is too narrow for them even without padding).
    bool toolsScroll() const;
    // Whether the tools are on a line of their own.
    bool toolsStacked() const { return _stacked; }

signals:
    void previousClicked();
    void nextClicked();
    void toolClicked(PracticeBottomBar::Tool tool);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void colourKeywordTool();
    // The tools keep their padding while the row fits; when it would not, the padding gives way first,
    // and only a row that does not fit without any scrolls sideways.
    void fitTools();
    // The tools' width without padding.
    int bareToolsWidth() const;
    // One line or two, by the bar's width; the height follows.
    void placeTools();

    TapButton* _previous;
    TapButton* _next;
    TallyBadge* _rightBadge;
    TallyBadge* _wrongBadge;
    QLabel* _progress;
    QScrollArea* _toolScroll;
    QHBoxLayout* _mainLine;
    QHBoxLayout* _toolLine;
    bool _stacked = false;
    QWidget* _toolRow;
    QList<TapButton*> _tools;
    QList<PracticeIconView*> _toolIcons;
    QList<QLabel*> _toolCaptions;
    bool _keywordOn = true;
    bool _collected = false;
    int _toolPadding = -1;
};
