#pragma once
// The one base of every page that is drawn in design units. A page owns its page factor: it remembers
// the factor in force when it opened, sets its own (a fixed one, the one it found, or one that follows
// the window's size), sets it again when it becomes the current page once more (a page on top set its
// own) and puts the remembered factor back once when it goes, unless another page set one since (that
// page restores its own). Sizes are set in applyScale() only; a relayout asked for several times in one
// turn of the event loop runs once. Back and Escape leave the page.
//
// A page with delayed content shows a plain area for its first frame and only then sets its factor and
// shows the content, so nothing of it is ever drawn at another page's scale.
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <optional>

class QKeyEvent;
class QResizeEvent;

class ScaledPage : public QWidget {
    Q_OBJECT
public:
    struct Rules {
        // The page's own fixed factor; none keeps the one in force when the page opened.
        std::optional<double> factor;
        // Instead of a fixed factor: so many design units per window unit (the factor follows the window's
        // size, a moment after the window changed it).
        std::optional<double> windowUnits;
        // The factor is set when the page is built, not after a blank first frame.
        bool atOnce = false;
        // Set the factor again when the page becomes the current page once more.
        bool reapplyWhenCurrent = true;
        // Put the remembered factor back when the page goes away.
        bool restoreOnClose = true;
        // Escape leaves the page.
        bool leavesOnEscape = true;
        // Console lines of a window-sized page carry this tag, e.g. "【模拟考试页】".
        QString logTag;

        static Rules keepFound() { return Rules(); }
        static Rules fixed(double factor) {
            Rules rules;
            rules.factor = factor;
            return rules;
        }
        static Rules followWindow(double units, QString logTag) {
            Rules rules;
            rules.windowUnits = units;
            rules.logTag = std::move(logTag);
            return rules;
        }
        Rules setAtOnce() const { return with(&Rules::atOnce, true); }
        Rules notReappliedWhenCurrent() const { return with(&Rules::reapplyWhenCurrent, false); }
        Rules notRestoredOnClose() const { return with(&Rules::restoreOnClose, false); }
        Rules notLeftOnEscape() const { return with(&Rules::leavesOnEscape, false); }

    private:
        Rules with(bool Rules::*flag, bool value) const {
            Rules rules = *this;
            rules.*flag = value;
            return rules;
        }
    };
    static constexpr int kResizeDelayMs = 50;

    ~ScaledPage() override;

    double savedScale() const { return _savedScale; }
    // The factor the page's first frame is drawn at.
    double targetScale() const { return _targetScale; }
    bool isScaleRestored() const { return _restored; }
    // Whether the page is drawn at its factor (at once for a page without delayed content).
    bool isReady() const;

    // Back and Escape: restores the page factor (when the page's rules ask for it) and closes the page.
    virtual void leave();

protected:
    ScaledPage(Rules rules, QWidget* parent = nullptr);

    // Shows `content` as the whole page, blank for the first frame and then at the page's factor.
    void setDelayedContent(QWidget* content);
    // Lays the page out for the factor in force.
    virtual void applyScale() = 0;
    // The page's factor came into force with its first frame (default: lay the page out).
    virtual void onScaleReady() { applyScale(); }
    // The page became the current page again, before its factor is set again.
    virtual void onBecameCurrent() {}
    // Asked before the factor is set again on a return or after a resize (e.g. not while leaving).
    virtual bool mayReapplyScale() const { return true; }
    // A window-sized page: pixels per design unit for the window as it is now (default: the rules' fixed
    // number; a page that fits its design into the window works it out from the window's size). Asked
    // from the first frame on, not while the page is being built.
    virtual double windowUnits() const { return *_rules.windowUnits; }
    // Calls applyScale() on the next turn of the event loop, once however often it is asked.
    void scheduleApplyScale();

    // Puts the remembered factor back (once), when the factor in force is still this page's.
    void restoreScale();
    // The factor this page set last; none before its first frame.
    std::optional<double> appliedScale() const { return _appliedScale; }
    // The factor to put back when the page goes, when the page under it changed since it opened.
    void setSavedScale(double scale) { _savedScale = scale; }
    // Sets the page's factor again for the window as it is now; false (and nothing set) before the first
    // frame, once restored or when the page may not.
    bool reapplyScale();

    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool followsWindow() const { return _rules.windowUnits.has_value(); }
    double currentTarget() const;
    void setFactor(double scale);
    void firstFrameShown();
    void onCurrentPageChanged(QWidget* page);
    void onWindowResized();
    void relayout();

    Rules _rules;
    double _savedScale;
    double _targetScale;
    std::optional<double> _appliedScale;
    bool _restored = false;
    bool _scalePending = false;
    class FirstFrame;
    FirstFrame* _firstFrame = nullptr;
    QTimer _resizeTimer;
    QPointer<QWidget> _window;
    QSize _windowSize;
};
