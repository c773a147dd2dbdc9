#pragma once
// Running the event loop until something holds; shared by the tests and the benchmarks (no GoogleTest here).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

namespace tarvosk::test {

// Runs the event loop until pred holds or timeoutMs passes; returns pred's last value.
inline bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > timeoutMs) {
            return pred();
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

inline void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

} // namespace tarvosk::test
