/*
 * Retries a request with growing pauses while the server is unreachable. A single-shot timer runs
 * probe(), which awaits the owner's request and, if Net still reports no connection, doubles the
 * pause and arms the timer again. Net's signal ends the cycle through onReachability().
 */
#include "home/reconnect_probe.h"

#include "services/net.h"
#include "utils/async.h"
#include "utils/logger_util.h"

#include <QPointer>
#include <QScopeGuard>

ReconnectProbe::ReconnectProbe(std::function<QCoro::Task<void>()> ask, QObject* parent)
    : QObject(parent), _ask(std::move(ask)) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, [this] { runDetached(probe()); });
    connect(&Net::instance(), &Net::reachabilityChanged, this, &ReconnectProbe::onReachability);
}

void ReconnectProbe::start() {
    if (!Net::isServerReachable() && !isWaiting())
        schedule();
}

void ReconnectProbe::setDelaysForTest(int firstMs, int maxMs) {
    _firstMs = firstMs;
    _maxMs = maxMs;
    _delayMs = firstMs;
}

void ReconnectProbe::onReachability(bool reachable) {
    if (!reachable) {
        // A loss reported while a probe is running must not arm the timer as well, because probe()
        // schedules the next try itself.
        if (!isWaiting())
            schedule();
        return;
    }
    // State is reset before the signal, so listeners already see the shortest wait.
    _timer.stop();
    _delayMs = _firstMs;
    emit backOnline();
}

void ReconnectProbe::schedule() {
    _timer.start(_delayMs);
}

QCoro::Task<void> ReconnectProbe::probe() {
    if (_asking)
        co_return;
    QPointer<ReconnectProbe> self(this);
    _asking = true;
    // Clears the flag on every exit, through the QPointer because the probe may be destroyed while
    // waiting.
    const auto done = qScopeGuard([self] {
        if (self)
            self->_asking = false;
    });
    debugPrint(QStringLiteral("【离线】尝试连接题库服务器（间隔%1秒）").arg(_delayMs / 1000.0));
    QCoro::Task<void> asked = _ask();
    co_await std::move(asked);
    if (!self)
        co_return;
    // Still no answer: wait twice as long before the next try. An answer has already stopped the waiting
    // (Net told it while the request ended).
    if (!Net::isServerReachable()) {
        // From 5000 ms the waits go 10000, 20000 and so on to 160000; the next doubling, 320000,
        // is capped at 300000.
        _delayMs = qMin(_delayMs * 2, _maxMs);
        _asking = false;
        schedule();
    }
}
