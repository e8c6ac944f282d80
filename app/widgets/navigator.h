#pragma once
// The page stack. Pages are widgets; each push has a route that completes with the value the page is
// popped with (an invalid QVariant when it is replaced or removed). Pages appear without animation
// unless the caller asks for the standard transition (a short fade).
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <QWidget>

class QStackedLayout;

class PageRoute : public QObject {
    Q_OBJECT
public:
    explicit PageRoute(QWidget* page) : _page(page) {}
    QWidget* page() const { return _page; }
    bool isFinished() const { return _finished; }
    QVariant result() const { return _result; }
    void finish(const QVariant& result);
    // The control that had the keyboard focus on this page when another page covered it; it gets the
    // focus back when the page is uncovered.
    void rememberFocus(QWidget* widget) { _focus = widget; }
    QWidget* rememberedFocus() const { return _focus; }

signals:
    void finished(QVariant result);

private:
    QPointer<QWidget> _page;
    QPointer<QWidget> _focus;
    bool _finished = false;
    QVariant _result;
};

enum class Transition { instant, standard };

class Navigator : public QWidget {
    Q_OBJECT
public:
    explicit Navigator(QWidget* parent = nullptr);
    ~Navigator() override;

    // The navigator that holds `context` (or the root navigator when none does).
    static Navigator* of(QWidget* context);
    // The root navigator of the application window (null before the app root exists).
    static Navigator* root();
    static void setRoot(Navigator* navigator);

    PageRoute* push(QWidget* page, Transition transition = Transition::instant);
    // Replaces the current page; the replaced page's route finishes and the page is deleted.
    PageRoute* replace(QWidget* page, Transition transition = Transition::instant);
    // Shows `page` alone: every other page (and every open dialog) is removed.
    PageRoute* pushAndRemoveAll(QWidget* page, Transition transition = Transition::instant);
    // Pops the current page with `result`; the last page is never popped.
    bool pop(const QVariant& result = {});
    // Pops the page that holds `context` (normally the current one).
    static bool popPage(QWidget* context, const QVariant& result = {});

    QWidget* currentPage() const;
    // Whether `context` is the current page of its navigator or lies inside it. A page checks this
    // after every await before it navigates: a replaced page lives on until its deferred deletion.
    static bool isShown(const QWidget* context);
    int depth() const { return static_cast<int>(_routes.size()); }
    QList<QWidget*> pages() const;

signals:
    // A page became the current one (pushed, or uncovered by a pop).
    void currentPageChanged(QWidget* page);

private:
    void showPage(QWidget* page, Transition transition);
    // Notes the focused control of the current page before another page covers it.
    void rememberFocusOfCurrent();
    void dispose(PageRoute* route, const QVariant& result);

    QStackedLayout* _stack;
    QList<PageRoute*> _routes;
};

// Pushes `page` and completes with the value it is popped with.
QCoro::Task<QVariant> pushPage(QWidget* context, QWidget* page, Transition transition = Transition::instant);
// Replaces the current page with `page` (the replaced page is disposed); completes when it is popped.
QCoro::Task<QVariant> pushAndReplacePage(QWidget* context, QWidget* page,
                                         Transition transition = Transition::instant);
