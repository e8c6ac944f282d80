#pragma once
// The base of every application test that touches the app's global state or shows a page.
//
// Qt Test calls initTestCase(), init(), cleanup() and cleanupTestCase() by name, and a slot of the
// same name in a derived class would hide the base's. So the base owns those four slots and a test
// never declares them; it overrides the hooks instead:
//   initSuite()    once, after the folders and preferences were isolated (start servers here);
//   initPage()     before each test function, after resetAppState();
//   cleanupPage()  after each test function, once the window is closed and deferred deletes ran;
//   cleanupSuite() once at the end.
// The overrides go in a plain (not a slots) section: Qt Test runs every private slot as a test.
// State-only tests (controllers, services) derive from it too and simply never open a window.
#include "app.h"

#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTest>
#include <QWidget>
#include <memory>

class HomePage;
class Navigator;

// A left click at `at` of `w` (its centre when null), sent to `w`'s window the way the mouse sends it:
// it reaches whatever is on top at that point.
void mouseClickOn(QWidget* w, QPoint at = {});

class PageTest : public QObject {
    Q_OBJECT
public:
    // Puts every piece of the application's global state back to how a fresh process starts: empty
    // preferences, the server at `serverUrl` (the built-in one when empty), a new request layer
    // signed in with `token` (signed out when empty), the page scale and the window measure at 1,
    // no text scaling, Chinese, the light theme, the system clock for study records, no open study
    // history, no update check started by a banner, and the program's own version.
    static void resetAppState(const QString& serverUrl = {}, const QString& token = {});
    // Delivers what deleteLater() queued, so that closed pages and dialogs are gone.
    static void drainDeferredDeletes();

protected:
    virtual void initSuite() {}
    virtual void cleanupSuite() {}
    virtual void initPage() {}
    virtual void cleanupPage() {}

    // Points the request layer at `url` (a new client), keeping its session; sets the session's
    // token. Both take effect at once. What they are when initSuite() returns is what resetAppState()
    // restores before each test function; a test or initPage() (a server of its own per test) may
    // change them for the one test.
    void useServer(const QString& url);
    void useToken(const QString& token);

    // A fresh app root in a window of `size`, shown (not yet active), the way the host opens it.
    AppRoot* openApp(QSize size = QSize(1280, 720));
    void closeApp();
    // Closes the app and opens a fresh one, as the next run of the program: nothing of this run is left
    // but what it stored (the preferences, the folders); the request layer forgets its session.
    AppRoot* restartApp(QSize size = QSize(1280, 720));

    // Clicks `w` at `at` (its centre when null) through its window, as the mouse would. The widget
    // must become visible (widgets added to a shown layout appear at the next turn); one inside a
    // scroll area is first scrolled into view, as a learner would.
    void clickOn(QWidget* w, QPoint at = {});
    // Presses `key` on `w`, or on the focused control of the app window when `w` is null.
    void press(QWidget* w, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        press(nullptr, key, modifiers);
    }

    // Signs in on the login page shown in the app (typed and clicked as a learner would) and waits for
    // home with its counts filled in; null when either did not come in time.
    HomePage* signInAs(const QString& account, const QString& password);

    // The page on top of the app's navigator.
    QWidget* currentPage() const;
    // Waits until the current page is a `T` and returns it (null when it did not come in time).
    template <typename T> T* waitForPage(int timeoutMs = 8000) {
        if (!QTest::qWaitFor([this] { return qobject_cast<T*>(currentPage()) != nullptr; }, timeoutMs))
            return nullptr;
        return qobject_cast<T*>(currentPage());
    }

    std::unique_ptr<QWidget> window;
    AppRoot* app = nullptr;

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

private:
    // A new request layer for `serverUrl`, signed in with `token` (signed out when empty).
    static void connectTo(const QString& serverUrl, const QString& token);
    Navigator* navigator() const;

    QString _serverUrl;
    QString _token;
    QString _suiteServerUrl;
    QString _suiteToken;
};
