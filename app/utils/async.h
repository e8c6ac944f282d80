#pragma once
// Starting a task without waiting for it. Every such task goes through runDetached so that an
// exception escaping it is logged with the tag "全局错误" instead of being lost.
#include <QCoroTask>
#include <QString>
#include <functional>

void runDetached(QCoro::Task<void> task);

// Reports an error that escaped an event handler or a detached task (the global error handler).
void reportGlobalError(const QString& errorText, const QString& stackTrace = {});

// Hook used by the global error handler; tests replace it to observe reports.
using GlobalErrorSink = std::function<void(const QString& errorText, const QString& stackTrace)>;
void setGlobalErrorSink(GlobalErrorSink sink);
