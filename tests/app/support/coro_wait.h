#pragma once
// Runs a task to completion inside a test (tests may spin the event loop; production code never does).
// QCoro's waitFor never returns when the task throws, so the exception is carried out by hand.
#include <QCoroTask>
#include <exception>
#include <optional>
#include <utility>

namespace coro_wait_detail {
template <typename T> QCoro::Task<std::optional<T>> capture(QCoro::Task<T> task, std::exception_ptr& error) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> captureVoid(QCoro::Task<void> task, std::exception_ptr& error) {
    try {
        co_await std::move(task);
    } catch (...) {
        error = std::current_exception();
    }
    co_return true;
}
} // namespace coro_wait_detail

template <typename T> T runTask(QCoro::Task<T> task) {
    std::exception_ptr error;
    std::optional<T> result = QCoro::waitFor(coro_wait_detail::capture(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void runTask(QCoro::Task<void> task) {
    std::exception_ptr error;
    QCoro::waitFor(coro_wait_detail::captureVoid(std::move(task), error));
    if (error)
        std::rethrow_exception(error);
}

// Runs a task and returns the exception of type E it ended with (nullopt when it succeeded).
template <typename E, typename T> std::optional<E> runTaskExpecting(QCoro::Task<T> task) {
    try {
        runTask(std::move(task));
    } catch (const E& e) {
        return e;
    }
    return std::nullopt;
}
