#pragma once
// Asks the server again, now and then, while it cannot be reached: the first try a few seconds after the
// connection went, each later one twice as long after the last (at most five minutes apart), until a
// request gets an answer. Any request that gets through (the probe's own or another) ends the waiting and
// tells backOnline(); the next loss starts again from the shortest wait.
//
// What the probe asks is given by its owner (a cheap request): the probe only needs it to go through Net,
// which notes whether the server answered.
#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <functional>

class ReconnectProbe : public QObject {
    Q_OBJECT
public:
    static constexpr int kFirstDelayMs = 5000;
    static constexpr int kMaxDelayMs = 5 * 60 * 1000;

    // `ask` sends the probe's request; it must not throw (failures are what it is for).
    explicit ReconnectProbe(std::function<QCoro::Task<void>()> ask, QObject* parent = nullptr);

    // Starts waiting when the server is unreachable now (at start, the application may begin offline).
    void start();
    // Whether a probe is due or under way.
    bool isWaiting() const { return _timer.isActive() || _asking; }
    // The wait before the next probe.
    int nextDelayMs() const { return _delayMs; }
    // Tests: shorter waits than the real ones.
    void setDelaysForTest(int firstMs, int maxMs);

signals:
    // A request reached the server after it had been unreachable.
    void backOnline();

private:
    void onReachability(bool reachable);
    void schedule();
    QCoro::Task<void> probe();

    std::function<QCoro::Task<void>()> _ask;
    QTimer _timer;
    int _firstMs = kFirstDelayMs;
    int _maxMs = kMaxDelayMs;
    int _delayMs = kFirstDelayMs;
    bool _asking = false;
};
