/*
 * Runs coroutine tasks nobody waits for and routes exceptions that escape them to one replaceable
 * sink, or to the debug console when no sink is set.
 */
#include "utils/async.h"

#include <QCoroSignal>

#include "utils/logger_util.h"

#include <exception>

namespace {
GlobalErrorSink& sink() {
    static GlobalErrorSink s;
    return s;
}

QCoro::Task<void> guarded(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        reportGlobalError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportGlobalError(QStringLiteral("unknown exception"));
    }
}
} // namespace

void setGlobalErrorSink(GlobalErrorSink s) {
    sink() = std::move(s);
}

void reportGlobalError(const QString& errorText, const QString& stackTrace) {
    if (sink()) {
        sink()(errorText, stackTrace);
        return;
    }
    debugPrint(QStringLiteral("全局错误: ") + errorText);
}

void runDetached(QCoro::Task<void> task) {
    // The guard coroutine starts eagerly and owns the task until it finishes.
    auto running = guarded(std::move(task));
    Q_UNUSED(running);
}

QCoro::Task<void> SharedRun::waitFor(std::shared_ptr<SharedRun> run) {
    // Waiting for a signal that was already emitted would not end, hence the test first. The
    // shared pointer held by this coroutine keeps the run alive while it is suspended.
    if (!run->isDone())
        co_await qCoro(run.get(), &SharedRun::finished);
}
