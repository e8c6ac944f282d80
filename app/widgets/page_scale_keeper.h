#pragma once
// Keeps the page factor of one page: remembers the factor in force when the page opened, puts the page's
// own factor back whenever the page becomes the current page again with another one in force (a page on
// top set its own), and restores the remembered factor when the page goes away.
//
// A page that draws at a factor of its own (through DelayedPageScale) calls markApplied() once that
// factor is in place; a page that keeps the factor it found is applied from the start.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

class PageScaleKeeper : public QObject {
    Q_OBJECT
public:
    struct Rules {
        // The page's own factor; none keeps the one in force when the page opened.
        std::optional<double> factor;
        // Set the factor again when the page becomes the current page once more.
        bool reapplyWhenCurrent = true;
        // Put the remembered factor back when the page goes away.
        bool restoreOnClose = true;
    };

    // A child of `page`. Remembers the factor in force now.
    PageScaleKeeper(QWidget* page, Rules rules);
    ~PageScaleKeeper() override;

    double savedScale() const { return _savedScale; }
    double targetScale() const { return _rules.factor.value_or(_savedScale); }
    const Rules& rules() const { return _rules; }
    bool isApplied() const { return _applied; }

    // The page's factor is in force (after its first frame).
    void markApplied();
    // Puts the remembered factor back, once, when the rules ask for it and the factor in force is still
    // this page's (a page that set another one since restores its own).
    void restore();

signals:
    // The factor was set again on return: the page lays itself out anew (after the next frame).
    void reapplied();

private:
    void onCurrentPageChanged(QWidget* page);

    QPointer<QWidget> _page;
    Rules _rules;
    double _savedScale;
    bool _applied = false;
    bool _restored = false;
};
