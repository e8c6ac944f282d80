/*
 * Ties the global scale to one page's lifetime through two flags: _applied lets the page reapply
 * or restore its factor, and _restored ends both for good.
 */
#include "widgets/page_scale_keeper.h"

#include "utils/screen_util.h"
#include "widgets/navigator.h"

PageScaleKeeper::PageScaleKeeper(QWidget* page, Rules rules)
    : QObject(page), _page(page), _rules(rules), _savedScale(globalScale()) {
    if (!_rules.factor)
        _applied = true; // the factor in force is the page's own
    if (Navigator* nav = Navigator::root())
        connect(nav, &Navigator::currentPageChanged, this, &PageScaleKeeper::onCurrentPageChanged);
}

PageScaleKeeper::~PageScaleKeeper() {
    restore();
}

void PageScaleKeeper::markApplied() {
    if (!_restored)
        _applied = true;
}

void PageScaleKeeper::restore() {
    if (_restored)
        return;
    // Set even when nothing is put back, so the destructor's call after an explicit restore() does
    // nothing.
    _restored = true;
    // With 1.0 saved and 1.5 as target, finding 1.2 in force leaves it at 1.2.
    if (_rules.restoreOnClose && _applied && globalScale() == targetScale())
        setGlobalScale(_savedScale);
}

void PageScaleKeeper::onCurrentPageChanged(QWidget* page) {
    if (!_page || page != _page || !_applied || _restored || !_rules.reapplyWhenCurrent)
        return;
    if (globalScale() == targetScale())
        return;
    setGlobalScale(targetScale());
    // Laid out again once the page is on screen, with the factor in place.
    QMetaObject::invokeMethod(
        this, [this] { emit reapplied(); }, Qt::QueuedConnection);
}
