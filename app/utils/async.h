#pragma once
// Starting a task without waiting for it. Every such task goes through runDetached so that an
// exception escaping it is logged with the tag "全局错误" instead of being lost.
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

void runDetached(QCoro::Task<void> task);

// One piece of work under way that several callers may wait for (a save, a page read). Shared by the
// work and its waiters, so the waiters are released even when whoever started the work goes first.
class SharedRun : public QObject {
    Q_OBJECT
public:
    bool isDone() const { return _done; }
    void finish() {
        _done = true;
        emit finished();
    }
    // Completes once the run has finished (at once when it has).
    static QCoro::Task<void> waitFor(std::shared_ptr<SharedRun> run);

signals:
    void finished();

private:
    bool _done = false;
};

// Reports an error that escaped an event handler or a detached task (the global error handler).
void reportGlobalError(const QString& errorText, const QString& stackTrace = {});

// Hook used by the global error handler; tests replace it to observe reports.
using GlobalErrorSink = std::function<void(const QString& errorText, const QString& stackTrace)>;
void setGlobalErrorSink(GlobalErrorSink sink);
