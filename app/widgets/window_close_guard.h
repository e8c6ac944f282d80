#pragma once
// A page that has work to finish before the window may close (saving what the learner did there). The
// app root asks every page of the stack that implements this when the window is asked to close, waits
// a few seconds at most for them, then lets the window close.
#include <QCoroTask>

class WindowCloseGuard {
public:
    virtual ~WindowCloseGuard() = default;
    // The window is about to close: finish what must not be lost. Completes when done; the app root
    // stops waiting after AppRoot::kCloseWaitMs either way.
    virtual QCoro::Task<void> prepareWindowClose() = 0;
};
