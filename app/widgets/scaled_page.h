#pragma once
// A page drawn at a page factor of its own (or the one it found): it keeps that factor while it lives
// (PageScaleKeeper), lays itself out again after a resize or a return (once per turn of the event loop),
// and leaves with its back button or Escape, putting the factor back before the page under it becomes
// current and sets its own.
#include "widgets/page_scale_keeper.h"

#include <QWidget>

class DelayedPageScale;
class QKeyEvent;
class QResizeEvent;

class ScaledPage : public QWidget {
    Q_OBJECT
public:
    double savedScale() const { return _keeper->savedScale(); }
    // Whether the page is drawn at its factor (at once for a page without delayed content).
    bool isReady() const;

    // Back and Escape: restores the page factor (when the page's rules ask for it) and closes the page.
    void leave();

protected:
    explicit ScaledPage(PageScaleKeeper::Rules rules, QWidget* parent = nullptr);

    // Shows `content` as the whole page, blank for the first frame and then at the keeper's factor; the
    // first layout follows at once.
    void setDelayedContent(QWidget* content);
    // Lays the page out for the factor in force.
    virtual void applyScale() = 0;
    // Calls applyScale() on the next turn of the event loop, once however often it is asked.
    void scheduleApplyScale();

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    PageScaleKeeper* scaleKeeper() const { return _keeper; }

private:
    void relayout();

    PageScaleKeeper* _keeper;
    DelayedPageScale* _scaler = nullptr;
    bool _scalePending = false;
};
