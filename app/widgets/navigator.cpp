/*
 * Keeps a list of routes in step with a stacked layout, the last route being the visible page.
 * Each change updates the list first, then shows the new page, and only then disposes of the old
 * one, so whoever waits on the old route finds the new page already current. A route finishes
 * once, and that completes the coroutine started by pushPage or pushAndReplacePage.
 */
#include "widgets/navigator.h"

#include "widgets/overlay_host.h"

#include <QApplication>
#include <QCoroSignal>
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QStackedLayout>

namespace {
QPointer<Navigator>& rootNavigator() {
    // The QPointer turns null when the root navigator is destroyed, so lookups after that return
    // null.
    static QPointer<Navigator> nav;
    return nav;
}

QCoro::Task<QVariant> awaitRoute(PageRoute* route) {
    QPointer<PageRoute> guard(route);
    if (!guard)
        co_return QVariant();
    // A route that has already finished will not emit again, so waiting for its signal would never
    // end.
    if (guard->isFinished())
        co_return guard->result();
    const QVariant result = co_await qCoro(route, &PageRoute::finished);
    co_return result;
}
} // namespace

// The first result wins and later calls are ignored. The state is stored before the signal, so a
// listener can already read it from the route.
void PageRoute::finish(const QVariant& result) {
    if (_finished)
        return;
    _finished = true;
    _result = result;
    emit finished(result);
}

Navigator::Navigator(QWidget* parent) : QWidget(parent), _stack(new QStackedLayout(this)) {
    _stack->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
    // Anyone still waiting on a page learns that it is gone.
    for (PageRoute* route : _routes) {
        route->finish(QVariant());
        // Routes have no QObject parent, so the navigator has to delete them itself.
        route->deleteLater();
    }
}

Navigator* Navigator::of(QWidget* context) {
    for (QWidget* w = context; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<Navigator*>(w))
            return nav;
    return rootNavigator().data();
}

Navigator* Navigator::root() {
    return rootNavigator().data();
}
void Navigator::setRoot(Navigator* navigator) {
    rootNavigator() = navigator;
}

QWidget* Navigator::currentPage() const {
    return _routes.isEmpty() ? nullptr : _routes.last()->page();
}

// Climbs to the widget directly below the nearest navigator and compares it with that navigator's
// current page, then asks the same of the navigator itself. With nested navigators, a page counts
// as shown only if each level above it is current too.
bool Navigator::isShown(const QWidget* context) {
    if (!context)
        return false;
    for (const QWidget* w = context; w; w = w->parentWidget())
        if (auto* nav = qobject_cast<const Navigator*>(w->parentWidget())) {
            const QWidget* current = nav->currentPage();
            return current && (current == w) && isShown(nav);
        }
    // The outermost navigator (or a widget outside any) counts as shown.
    return true;
}

QList<QWidget*> Navigator::pages() const {
    QList<QWidget*> out;
    for (PageRoute* r : _routes)
        out << r->page();
    return out;
}

void Navigator::showPage(QWidget* page, Transition transition) {
    _stack->setCurrentWidget(page);
    page->setFocus();
    if (transition == Transition::standard) {
        auto* effect = new QGraphicsOpacityEffect(page);
        page->setGraphicsEffect(effect);
        auto* anim = new QPropertyAnimation(effect, "opacity", page);
        anim->setDuration(250);
        anim->setStartValue(0.0);
        anim->setEndValue(1.0);
        anim->setEasingCurve(QEasingCurve::OutCubic);
        QPointer<QWidget> guard(page);
        connect(anim, &QPropertyAnimation::finished, page, [guard] {
            // Removing the effect lets the finished page paint directly again.
            if (guard)
                guard->setGraphicsEffect(nullptr);
        });
        anim->start(QAbstractAnimation::DeleteWhenStopped);
    }
    emit currentPageChanged(page);
}

// Deletion is deferred because the call may come from code of the page itself, such as a button
// handler.
void Navigator::dispose(PageRoute* route, const QVariant& result) {
    if (QWidget* page = route->page()) {
        _stack->removeWidget(page);
        page->hide();
        page->deleteLater();
    }
    route->finish(result);
    route->deleteLater();
}

void Navigator::rememberFocusOfCurrent() {
    if (_routes.isEmpty())
        return;
    PageRoute* current = _routes.last();
    QWidget* focus = QApplication::focusWidget();
    // Focus outside the page is stored as null, so pop will not restore it.
    current->rememberFocus(focus && current->page() && current->page()->isAncestorOf(focus) ? focus
                                                                                            : nullptr);
}

PageRoute* Navigator::push(QWidget* page, Transition transition) {
    // Must come before showPage, which moves the focus to the new page.
    rememberFocusOfCurrent();
    auto* route = new PageRoute(page);
    _routes.append(route);
    _stack->addWidget(page);
    showPage(page, transition);
    return route;
}

PageRoute* Navigator::replace(QWidget* page, Transition transition) {
    PageRoute* old = _routes.isEmpty() ? nullptr : _routes.takeLast();
    auto* route = new PageRoute(page);
    _routes.append(route);
    _stack->addWidget(page);
    showPage(page, transition);
    // The old page leaves the stack only after the new one is current; otherwise the layout would
    // briefly switch to some other page.
    if (old)
        dispose(old, QVariant());
    return route;
}

PageRoute* Navigator::pushAndRemoveAll(QWidget* page, Transition transition) {
    if (auto* host = OverlayHost::of(this))
        host->closeAllDialogs();
    // The copy lets _routes hold just the new page before any old route finishes.
    const QList<PageRoute*> old = _routes;
    _routes.clear();
    auto* route = new PageRoute(page);
    _routes.append(route);
    _stack->addWidget(page);
    showPage(page, transition);
    for (PageRoute* r : old)
        dispose(r, QVariant());
    return route;
}

// With pages A and B, pop(5) shows A, returns the focus to its remembered control and then
// finishes B's route with 5. With a single page it returns false and the result is dropped.
bool Navigator::pop(const QVariant& result) {
    if (_routes.size() < 2)
        return false;
    PageRoute* top = _routes.takeLast();
    PageRoute* uncovered = _routes.last();
    showPage(uncovered->page(), Transition::instant);
    // Keyboard users carry on from the control that opened the page they come back from.
    if (QWidget* focus = uncovered->rememberedFocus();
        focus && focus->isVisible() && focus->isEnabled() && (focus->focusPolicy() & Qt::TabFocus))
        focus->setFocus(Qt::OtherFocusReason);
    uncovered->rememberFocus(nullptr);
    dispose(top, result);
    return true;
}

bool Navigator::popPage(QWidget* context, const QVariant& result) {
    Navigator* nav = of(context);
    return nav && nav->pop(result);
}

// Takes over the page: with no navigator it is deleted and the result is an invalid QVariant.
// QCoro tasks start at once, so the page is pushed even before the caller awaits.
QCoro::Task<QVariant> pushPage(QWidget* context, QWidget* page, Transition transition) {
    Navigator* nav = Navigator::of(context);
    if (!nav) {
        delete page;
        co_return QVariant();
    }
    co_return co_await awaitRoute(nav->push(page, transition));
}

QCoro::Task<QVariant> pushAndReplacePage(QWidget* context, QWidget* page, Transition transition) {
    Navigator* nav = Navigator::of(context);
    if (!nav) {
        delete page;
        co_return QVariant();
    }
    co_return co_await awaitRoute(nav->replace(page, transition));
}
